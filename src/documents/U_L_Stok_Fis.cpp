#include "documents/U_L_Stok_Fis.h"

#include "platform/ui/Grid.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/ProgramDir.h"

#include <QAbstractButton>
#include <QFont>

namespace {

DocumentOpener &opener()
{
    static DocumentOpener o;
    return o;
}

const QString kMoney = QStringLiteral("###,###,##0.00");

} // namespace

void setDocumentOpener(DocumentOpener o)
{
    opener() = std::move(o);
}

TL_Stok_Fis::TL_Stok_Fis(TDM::DocumentSide side, QWidget *parent) : ui::Window(parent), m_side(side) {}

TL_Stok_Fis::~TL_Stok_Fis() = default;

void TL_Stok_Fis::setUp(const Form &form)
{
    const bool entry = m_side == TDM::DocumentSide::Entry;
    ui::Grid *g = m_grid = form.grid;
    g->setDataSource(DM->Ds_Q_Stok_Baslik);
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
        g->column(QString::fromLatin1(f))->setSummary(ui::GridColumn::Summary::Sum, kMoney);
    g->setFooterVisible(true);
    g->setLayoutFile(ui::programDir() + QStringLiteral("/ini/") + QString::fromLatin1(form.layoutFile));
    connect(g, &ui::Grid::cellDoubleClicked, this, guard(call(&TL_Stok_Fis::bDuzenleClick)));
    if (!entry) {
        // A cancelled document is struck through in every cell, and only struck through.
        g->setCellFontHook([](int row, const QString &, QFont &font) {
            ds::DataSet *h = DM->Q_Stok_Baslik;
            const ds::Field *rec = h->findField(QStringLiteral("REC_ID"));
            if (!rec || h->rowValue(row, rec->index()).toInt() != code(RecordState::Cancelled))
                return;
            font.setBold(false);
            font.setItalic(false);
            font.setUnderline(false);
            font.setStrikeOut(true);
        });
    }

    for (const NewDocument &n : form.newDocuments) {
        const DocKind kind = n.kind;
        const QString caption = QString::fromUtf8(n.caption);
        connect(n.button, &QAbstractButton::clicked, this, guard([this, kind, caption] { newDocument(kind, caption); }));
    }
    wire({{form.bDuzenle, call(&TL_Stok_Fis::bDuzenleClick)},
          {form.bYenile, call(&TL_Stok_Fis::bYenileClick)},
          {form.bFirst, call(&TL_Stok_Fis::bFirstClick)},
          {form.bLast, call(&TL_Stok_Fis::bLastClick)},
          {form.bExit, closes}});
    // The entry list leaves no header dataset open behind it; the exit list does.
    if (entry)
        closeOnClose(DM->Q_Stok_Baslik);

    form.newDocuments.front().button->setFocus();  // the tool bar is the active control
    DM->openDocumentList(m_side);
    g->restoreLayout();
    DM->Q_Stok_Baslik->first();
    if (entry)
        FisDurumu = DocumentSaved;
}

bool TL_Stok_Fis::hasRow() const
{
    return DM->Q_Stok_Baslik->isActive() && !DM->Q_Stok_Baslik->isEmpty();
}

// The new header is posted before the window opens; a document closed without lines takes it
// back with its rollback.
void TL_Stok_Fis::newDocument(DocKind kind, const QString &caption)
{
    DM->newDocument(kind);
    if (opener())
        opener()(this, m_side, caption);
}

void TL_Stok_Fis::bDuzenleClick()
{
    if (!hasRow())
        return;
    const QString caption = m_side == TDM::DocumentSide::Entry ? QStringLiteral("[Düzenle/İncele]-STOK GİRİŞ FİŞİ")
                                                               : QStringLiteral("[Düzenle/İncele]-STOK ÇIKIŞ FİŞİ");
    if (opener())
        opener()(this, m_side, caption);
}

// The exit list makes everything pending durable before it reads again; the entry list does not.
void TL_Stok_Fis::bYenileClick()
{
    if (m_side == TDM::DocumentSide::Exit)
        DM->save();
    DM->Q_Stok_Baslik->close();
    DM->Q_Stok_Baslik->open();
}

void TL_Stok_Fis::bFirstClick()
{
    if (hasRow())
        DM->Q_Stok_Baslik->first();
}

void TL_Stok_Fis::bLastClick()
{
    if (hasRow())
        DM->Q_Stok_Baslik->last();
}
