#pragma once

// The data module: the one connection, the one transaction and every dataset the windows share,
// with the rules that must hold whichever window writes a row.

#include "data/Counters.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"

#include <QObject>

// The document-changed flag shared by the document, sale and list windows: 0 at start,
// 1 = nothing unsaved on screen, 2 = new or changed. The data module sets it, so it lives here.
extern int FisDurumu;

class TDM;
extern TDM *DM;  // the one instance, while it exists

class TDM : public QObject {
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // Attaches DB to a database and starts Isle. The login does this at start; tests and tools
    // call it with a path of their own.
    void connectTo(const db::ConnectParams &params);

    db::Connection DB;
    db::Transaction Isle;

    ds::DataSet *Q_Stok;
    ds::DataSource *Ds_Q_Stok;
    ds::DataSet *Q_Stok_Baslik;
    ds::DataSource *Ds_Q_Stok_Baslik;
    ds::DataSet *Q_Stok_Hareket;
    ds::DataSource *Ds_Q_Stok_Hareket;
    ds::DataSet *QryAltToplam;
    ds::DataSource *Ds_QryAltToplam;
    ds::DataSet *Q_Firma;
    ds::DataSource *Ds_Q_Firma;
    ds::DataSet *T_Ayar;
    ds::DataSource *Ds_T_Ayar;
    ds::DataSet *Q_Cari;
    ds::DataSource *Ds_Q_Cari;
    ds::DataSet *Q_SH;
    ds::DataSource *Ds_Q_SH;
    ds::DataSet *T_Grubu;
    ds::DataSource *Ds_T_Grubu;
    ds::DataSet *T_Birim;
    ds::DataSource *Ds_T_Birim;
    ds::DataSet *Q_Perakende_Baslik;
    ds::DataSource *Ds_Q_Perakende_Baslik;
    ds::DataSet *Q_PH;
    ds::DataSource *Ds_Q_PH;
    ds::DataSet *QryPerAlt;
    ds::DataSource *Ds_QryPerAlt;
    ds::DataSet *rStok;
    ds::DataSet *qryUpdate;
    ds::DataSet *qrySelect;
    ds::DataSet *qryinsert;
    ds::DataSet *Q_Kullanici;
    ds::DataSource *Ds_Q_Kullanici;
    ds::DataSet *SQL;

    // Reports, and the datasets as the reports see them (they stay open after a report).
    rpt::Report *F_Alis;
    rpt::Report *F_Satis;
    rpt::Report *r_Stok;
    rpt::Report *rSatisAnaliz;
    rpt::ReportDataSet *Q_Baslik;
    rpt::ReportDataSet *Q_Hareket;
    rpt::ReportDataSet *Q_Alt;
    rpt::ReportDataSet *Q_rStok;
    rpt::ReportDataSet *dt_RaporDataSet;  // "a_RaporDataSet"; a window attaches its dataset
    rpt::DesignerSettings frxDesigner1;

    void DataModuleCreate();

    // This till's name from the connection settings; empty when it is the only till.
    QString Kasa;

    // Raises a counter in Isle (a rollback gives the number back) and returns the number as shown:
    // the settings row's series without a till name, the till's own series with one. The
    // settings dataset is re-read so that it shows the raised value.
    QString nextNumber(Counter counter);
    QString nextStockCode() { return nextNumber(Counter::StokKodu); }

    // Set by a stock card opened over a pending document or sale: abandoning the card then rolls
    // back to this savepoint only, so the work behind the card survives. Empty: a full rollback.
    QString StokKartiSavepoint;

    // Record rules, as the datasets' event handlers.
    void Q_StokAfterOpen(ds::DataSet &);
    void Q_StokAfterInsert(ds::DataSet &);
    void Q_StokBeforePost(ds::DataSet &);
    void Q_Stok_BaslikAfterOpen(ds::DataSet &);
    void Q_Stok_HareketAfterOpen(ds::DataSet &);
    void Q_Stok_BaslikBeforePost(ds::DataSet &);
    void Q_Stok_BaslikAfterEdit(ds::DataSet &);
    void Q_Stok_HareketAfterInsert(ds::DataSet &);
    void Q_Stok_HareketAfterEdit(ds::DataSet &);
    void Q_Stok_HareketAfterDelete(ds::DataSet &);
    void Q_Stok_HareketAfterPost(ds::DataSet &);
    void Q_Stok_HareketBeforeDelete(ds::DataSet &);
    void Q_Stok_HareketBeforePost(ds::DataSet &);
    void Q_CariBeforePost(ds::DataSet &);
    void Q_SHBeforePost(ds::DataSet &);
    void Q_Perakende_BaslikAfterOpen(ds::DataSet &);
    void Q_Perakende_BaslikAfterInsert(ds::DataSet &);
    void Q_Perakende_BaslikBeforePost(ds::DataSet &);
    void Q_PHBeforeDelete(ds::DataSet &);
    void Q_StokAfterCancel(ds::DataSet &);
    void Q_StokAfterDelete(ds::DataSet &);
    void Q_CariAfterPost(ds::DataSet &);

private:
    ds::DataSet *dataSet(const char *name, const QString &table, const QString &select);
    ds::DataSource *source(const char *name, ds::DataSet *dataSet);
};
