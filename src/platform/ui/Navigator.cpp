/*
 * A row of tool buttons that drive one dataset. setup stores the dataset and adds a button for
 * each listed kind, named, labelled and tipped from a table indexed by the kind. Each click goes
 * through Application::guarded to run, which does nothing without an active dataset and asks
 * before deleting. Buttons are kept by kind, so button() can hand one back for the caller to
 * adjust.
 */
#include "platform/ui/Navigator.h"

#include "platform/ui/Application.h"

#include "platform/dataset/DataSet.h"
#include "platform/ui/Msg.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ui {

namespace {
// kButtons is indexed by Button value, so its entries must stay in the enum's order.
struct ButtonText {
    const char *name;
    const char *text;
    const char *tip;
};
const ButtonText kButtons[] = {
    {"navFirst", "|<", "İlk kayıt"},   {"navPrior", "<", "Önceki kayıt"}, {"navNext", ">", "Sonraki kayıt"},
    {"navLast", ">|", "Son kayıt"},    {"navInsert", "+", "Ekle"},        {"navDelete", "-", "Sil"},
    {"navEdit", "▲", "Düzenle"},       {"navPost", "✓", "Kaydet"},        {"navCancel", "✗", "Vazgeç"},
    {"navRefresh", "↻", "Yenile"},
};
} // namespace

Navigator::Navigator(QWidget *parent) : QWidget(parent)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    // The stretch comes first; buttons are inserted before it, so they sit at the left in the
    // order given.
    l->addStretch(1);
}

void Navigator::setup(ds::DataSet *dataSet, std::initializer_list<Button> buttons)
{
    m_ds = dataSet;
    auto *l = static_cast<QHBoxLayout *>(layout());
    int at = 0;
    for (Button b : buttons) {
        auto *t = new QToolButton(this);
        t->setObjectName(QString::fromLatin1(kButtons[b].name));
        t->setText(QString::fromUtf8(kButtons[b].text));
        t->setToolTip(QString::fromUtf8(kButtons[b].tip));
        t->setMinimumWidth(28);
        connect(t, &QToolButton::clicked, this, [this, b] { Application::guarded([this, b] { run(b); }); });
        // With {First, Next}, First goes to 0, Next to 1, and the stretch ends up at 2.
        l->insertWidget(at++, t);
        m_buttons[b] = t;
    }
}

QToolButton *Navigator::button(Button b) const
{
    return m_buttons[b];
}

void Navigator::run(Button b)
{
    // Without a dataset, or with an inactive one, every button does nothing.
    if (!m_ds || !m_ds->isActive())
        return;
    switch (b) {
    case First: m_ds->first(); break;
    case Prior: m_ds->prior(); break;
    case Next: m_ds->next(); break;
    case Last: m_ds->last(); break;
    case Insert: m_ds->insert(); break;
    case Delete:
        // An empty dataset has nothing to delete, so no question is asked.
        if (m_ds->isEmpty())
            return;
        // Only Ok deletes; Cancel or closing the box keeps the row.
        if (ui::Msg::show(QStringLiteral("Kayıt silinsin mi?"), QStringLiteral("Onay"), QMessageBox::Question,
                          QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return;
        m_ds->remove();
        break;
    case Edit: m_ds->edit(); break;
    case Post:
        // A click on Post when no row is in edit does nothing.
        if (m_ds->isEditing())
            m_ds->post();
        break;
    case Cancel: m_ds->cancel(); break;
    case Refresh: m_ds->refresh(); break;
    }
}

} // namespace ui
