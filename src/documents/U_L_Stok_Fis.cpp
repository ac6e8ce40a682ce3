#include "documents/U_L_Stok_Fis.h"

#include "platform/ui/Grid.h"
#include "platform/ui/GridColumn.h"
#include "platform/ProgramDir.h"

#include <QAbstractButton>
#include <QFont>

TL_Stok_Fis::TL_Stok_Fis(TDM::DocumentSide side, QWidget *parent) : ui::Window(parent), m_side(side) {}

TL_Stok_Fis::~TL_Stok_Fis() = default;

void TL_Stok_Fis::setUp(const Form &form)
{
    const bool entry = m_side == TDM::DocumentSide::Entry;
    m_openDocument = form.openDocument;
    // The list's own rows first: a grid bound to the rows a previous list left open would start
    // its footer sums on them for nothing.
    dataModule().documents().openDocumentList(m_side);
    ui::Grid *g = form.grid;
    g->setDataSource(dataModule().documents().Ds_Q_Stok_Baslik());
    g->setReadOnly(true);
    g->setFilterRowVisible(true);
    QStringList fields;
    for (const Column &c : form.columns)
        fields << QString::fromLatin1(c.field);
    g->setColumns(fields);
    for (const Column &c : form.columns)
        if (c.width > 0)
            g->column(QString::fromLatin1(c.field))->setWidth(c.width);
    for (const char *f : {"TUTAR", "KDV", "ISKONTO", "ARA_TUTAR", "GENEL_TUTAR"})
        g->column(QString::fromLatin1(f))->setSummary(ui::GridColumn::Summary::Sum, kMoneyFormat);
    g->setFooterVisible(true);
    g->setLayoutFile(platform::programDir() + QStringLiteral("/ini/") + QString::fromLatin1(form.layoutFile));
    connect(g, &ui::Grid::cellDoubleClicked, this, guard(call(&TL_Stok_Fis::bDuzenleClick)));
    if (!entry) {
        // A cancelled document is struck through in every cell, and only struck through.
        g->setCellFontHook([](int row, const QString &, QFont &font) {
            ds::DataSet *h = dataModule().documents().Q_Stok_Baslik();
            const ds::Field *rec = h->findField(QStringLiteral("REC_ID"));
            if (!rec || h->rowValue(row, rec->index()).toInt() != code(RecordState::Cancelled))
                return;
            font.setBold(false);
            font.setItalic(false);
            font.setUnderline(false);
            font.setStrikeOut(true);
        });
    }

    // The window makes the new document (posted, pending) before it shows; closed without
    // lines, it takes it back.
    for (const NewDocument &n : form.newDocuments) {
        const DocKind kind = n.kind;
        connect(n.button, &QAbstractButton::clicked, this, guard([this, kind] { m_openDocument(this, kind); }));
    }
    wire({{form.bDuzenle, call(&TL_Stok_Fis::bDuzenleClick)},
          {form.bYenile, call(&TL_Stok_Fis::bYenileClick)},
          {form.bFirst, call(&TL_Stok_Fis::bFirstClick)},
          {form.bLast, call(&TL_Stok_Fis::bLastClick)},
          {form.bExit, closes}});
    // The entry list leaves no header dataset open behind it; the exit list does.
    if (entry)
        closeOnClose(dataModule().documents().Q_Stok_Baslik());

    form.newDocuments.front().button->setFocus();  // the tool bar is the active control
    g->restoreLayout();
    dataModule().documents().Q_Stok_Baslik()->first();
}

bool TL_Stok_Fis::hasRow() const
{
    return dataModule().documents().Q_Stok_Baslik()->isActive() && !dataModule().documents().Q_Stok_Baslik()->isEmpty();
}

void TL_Stok_Fis::bDuzenleClick()
{
    if (hasRow())
        m_openDocument(this, std::nullopt);
}

// The exit list makes everything pending durable before it reads again; the entry list does not.
void TL_Stok_Fis::bYenileClick()
{
    if (m_side == TDM::DocumentSide::Exit)
        dataModule().save();
    dataModule().documents().Q_Stok_Baslik()->close();
    dataModule().documents().Q_Stok_Baslik()->open();
}

void TL_Stok_Fis::bFirstClick()
{
    if (hasRow())
        dataModule().documents().Q_Stok_Baslik()->first();
}

void TL_Stok_Fis::bLastClick()
{
    if (hasRow())
        dataModule().documents().Q_Stok_Baslik()->last();
}
