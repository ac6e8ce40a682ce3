// The data module's operations on stock documents that the entry and exit windows, their lists
// and the retail screen share.

#include "data/U_DB.h"

#include "platform/db/Query.h"

#include <QDate>

QString TDM::kindText(DocKind kind)
{
    switch (kind) {
    case DocKind::Purchase:
        return QStringLiteral("Alış");
    case DocKind::SalesReturn:
        return QStringLiteral("Satış İade");
    case DocKind::Sale:
        return QStringLiteral("Satış");
    case DocKind::PurchaseReturn:
        return QStringLiteral("Alış İade");
    case DocKind::Retail:
        return QStringLiteral("Perakende");
    case DocKind::OpeningBalance:
        return QStringLiteral("Devir");
    }
    return {};
}

void TDM::newDocument(DocKind kind)
{
    m_documentState = DocumentUnsaved;
    ds::DataSet *b = Q_Stok_Baslik;
    if (!b->isActive())
        b->open();
    b->append();
    b->fieldByName(QStringLiteral("TURU_ID"))->setAsInteger(code(kind));
    b->fieldByName(QStringLiteral("TURU"))->setAsString(kindText(kind));
    b->fieldByName(QStringLiteral("TARIH"))->setAsDate(QDate::currentDate());
    b->post();
}

int TDM::documentLineCount() const
{
    return QryAltToplam->isActive() ? QryAltToplam->fieldByName(QStringLiteral("T_KAYIT"))->asInteger() : 0;
}

void TDM::refreshVat()
{
    ds::DataSet *h = Q_Stok_Hareket;
    if (h->isEditing())
        h->post();
    postRow(Q_Stok_Baslik);
    for (h->first(); !h->eof(); h->next())
        postRow(h);
    postRow(Q_Stok_Baslik);
}

bool TDM::linesFollowHeaderVat() const
{
    const int mode = Q_Stok_Baslik->fieldByName(QStringLiteral("KDV_ID"))->asInteger();
    ds::DataSet *h = Q_Stok_Hareket;
    if (!h->isActive())
        return true;
    const int at = h->recNo();
    bool agree = true;
    for (h->first(); agree && !h->eof(); h->next())
        agree = h->fieldByName(QStringLiteral("KDV_ID"))->asInteger() == mode;
    if (at > 0)
        h->setRecNo(at);
    return agree;
}

void TDM::saveDocument(const QString &busyText)
{
    if (Q_Stok_Hareket->isEditing())
        Q_Stok_Hareket->post();
    if (Q_Stok_Baslik->isEditing())
        Q_Stok_Baslik->post();
    // A mode chosen after the lines were written: the lines are worked out again, so that what
    // is stored never says one mode in the header and holds amounts of the other.
    if (!linesFollowHeaderVat())
        refreshVat();
    // Posted again on the final lines: the header rules write their totals and words.
    save(Q_Stok_Baslik, busyText);
    m_documentState = DocumentSaved;
}

void TDM::cancelDocument()
{
    ds::DataSet *b = Q_Stok_Baslik;
    if (Q_Stok_Hareket->isEditing())
        Q_Stok_Hareket->post();
    db::execute(Isle, QStringLiteral("UPDATE T_STOK_HAREKET SET REC_ID = :D_REC_ID WHERE BASLIK_ID = :D_BASLIK_ID"),
                {{QStringLiteral("D_REC_ID"), code(RecordState::Cancelled)},
                 {QStringLiteral("D_BASLIK_ID"), b->fieldByName(QStringLiteral("BASLIK_ID"))->asInteger()}});
    Q_Stok_Hareket->close();
    Q_Stok_Hareket->open();
    if (!b->isEditing())
        b->edit();
    b->fieldByName(QStringLiteral("REC_ID"))->setAsInteger(code(RecordState::Cancelled));
    b->fieldByName(QStringLiteral("TURU"))->setAsString(QStringLiteral("İptal"));
    b->post();
    commitWork();
    m_documentState = DocumentSaved;
}

void TDM::abandonDocument(int newBaslikId)
{
    // Rows left editing would otherwise be posted over the rolled-back state.
    for (ds::DataSet *d : {Q_Stok_Hareket, Q_Stok_Baslik})
        if (d->isActive() && d->isEditing())
            d->cancel();
    abandon();
    if (newBaslikId > 0) {
        // Nothing is pending after the rollback, so this commit stores only the removal.
        const qint64 removed =
            db::execute(Isle,
                        QStringLiteral("DELETE FROM T_STOK_BASLIK WHERE BASLIK_ID = :D_BASLIK_ID "
                                       "AND NOT EXISTS (SELECT 1 FROM T_STOK_HAREKET WHERE BASLIK_ID = :D_BASLIK_ID)"),
                        {{QStringLiteral("D_BASLIK_ID"), newBaslikId}});
        if (removed > 0)
            commitWork();
    }
    Q_Stok_Baslik->close();
    Q_Stok_Baslik->open();
}

TDM::Closing TDM::documentClosing() const
{
    if (m_documentState == DocumentSaved)
        return Closing::Nothing;
    ds::DataSet *b = Q_Stok_Baslik;
    // A cancelled document was committed by its cancel; what was done to it since stays pending.
    if (b->isActive() && !b->isEmpty() && b->fieldByName(QStringLiteral("REC_ID"))->asInteger() == code(RecordState::Cancelled))
        return Closing::Nothing;
    if (m_documentState == DocumentUnsaved && documentLineCount() > 0)
        return Closing::AskThenLeave;
    return Closing::Leave;
}

void TDM::leaveDocument(int newBaslikId)
{
    m_documentState = DocumentSaved;
    abandonDocument(newBaslikId);
    m_documentState = DocumentSaved;
}

void TDM::deleteDocument()
{
    removeAndSave(Q_Stok_Baslik);
    m_documentState = DocumentSaved;
}
