/*
 * Lists this database's backups and restores a chosen one. fillBackupList() gets the backups from
 * the settings object and keeps each file path on its row. bGeriYukleClick() has that object
 * restore the selected file into a new database and then asks the user. The answer either discards
 * that copy or switches to it, setting switched() and closing the window.
 */
#include "app/U_F_Yedekler.h"

#include "data/U_DB.h"
#include "platform/dataset/Abort.h"
#include "platform/ui/Msg.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using ui::Msg;

TF_Yedekler::TF_Yedekler(QWidget *parent) : ui::Window(parent)
{
    setObjectName(QStringLiteral("F_Yedekler"));
    setWindowTitle(QStringLiteral("Yedekler"));
    resize(640, 420);
    auto *box = new QVBoxLayout(this);
    lbBilgi = new QLabel(this);
    lbBilgi->setObjectName(QStringLiteral("lbBilgi"));
    lbBilgi->setWordWrap(true);
    box->addWidget(lbBilgi);
    lvYedekler = new QTreeWidget(this);
    lvYedekler->setObjectName(QStringLiteral("lvYedekler"));
    lvYedekler->setRootIsDecorated(false);
    lvYedekler->setHeaderLabels({QStringLiteral("Tarih"), QStringLiteral("Boyut"), QStringLiteral("Doğrulandı")});
    lvYedekler->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    box->addWidget(lvYedekler, 1);
    auto *row = new QHBoxLayout;
    bGeriYukle = new QPushButton(QStringLiteral("&Geri Yükle"), this);
    bGeriYukle->setObjectName(QStringLiteral("bGeriYukle"));
    bCikis = new QPushButton(QStringLiteral("&Çıkış"), this);
    bCikis->setObjectName(QStringLiteral("bCikis"));
    row->addStretch(1);
    row->addWidget(bGeriYukle);
    row->addWidget(bCikis);
    box->addLayout(row);
    wire({{bGeriYukle, call(&TF_Yedekler::bGeriYukleClick)}, {bCikis, closes, Qt::Key_Escape}});
    fillBackupList();
}

void TF_Yedekler::fillBackupList()
{
    lvYedekler->clear();
    // On a server nothing is listed and the restore button stays disabled; the text puts the
    // current database's name into the backup command to run there.
    if (!dataModule().settings().backupsAreLocal()) {
        lbBilgi->setText(QStringLiteral(
            "Veritabanı bir sunucuda; onun yedekleri sunucunun sahibinindir. Sunucuda yedek almak için "
            "\"dorvika-db backup %1\", bir yedekten yeni veritabanı yapmak için \"dorvika-db restore YEDEK "
            "YENİ_VERİTABANI\" komutunu çalıştırın; sonra her kasanın database.txt dosyasına yeni veritabanını yazın.")
                             .arg(dataModule().connection().params().database));
        bGeriYukle->setEnabled(false);
        return;
    }
    lbBilgi->setText(QStringLiteral("Yedek klasörü: %1\nSeçilen yedek yeni bir dosyaya geri yüklenir ve denetlenir; "
                                    "program ona geçmeden önce bir kez daha sorar.")
                         .arg(dataModule().settings().backupFolder()));
    const QLocale tr(QLocale::Turkish);
    for (const dorvika::BackupFile &b : dataModule().settings().listBackups()) {
        auto *item = new QTreeWidgetItem(lvYedekler);
        // The time the backup was taken, day first, with a marker when it was taken before an
        // upgrade.
        item->setText(0, b.taken.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                             + (b.beforeUpgrade ? QStringLiteral(" (güncelleme öncesi)") : QString()));
        item->setText(1, tr.formattedDataSize(b.size));
        // Three states: verified, failed (its reason in the tooltip below), or not yet checked.
        item->setText(2, b.state == dorvika::BackupFile::Verified ? QStringLiteral("Evet")
                         : b.state == dorvika::BackupFile::Failed ? QStringLiteral("HATALI")
                                                                  : QStringLiteral("Henüz değil"));
        item->setToolTip(2, b.note);
        // The backup's full path is stored on column 0 under Qt::UserRole; bGeriYukleClick() reads
        // it back from the current row.
        item->setData(0, Qt::UserRole, b.path);
    }
    // Preselecting the first row lets the restore button act without a click; with no rows the
    // button is disabled instead.
    if (lvYedekler->topLevelItemCount() > 0)
        lvYedekler->setCurrentItem(lvYedekler->topLevelItem(0));
    bGeriYukle->setEnabled(lvYedekler->topLevelItemCount() > 0);
}

void TF_Yedekler::bGeriYukleClick()
{
    QTreeWidgetItem *item = lvYedekler->currentItem();
    if (!item)
        Msg::stop(QStringLiteral("Geri yüklenecek yedeği seçin."));
    const QString backup = item->data(0, Qt::UserRole).toString();
    QString restored;
    {
        // The local struct's destructor puts the cursor back, so it returns even when
        // restoreBackup() throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restoreCursor;
        restored = dataModule().settings().restoreBackup(backup);
    }
    // The restore has already happened by now; the question is only whether to switch to the
    // restored file.
    if (!Msg::ask(QStringLiteral("%1 tarihli yedek yeni bir dosyaya geri yüklendi ve denetimden geçti:\n%2\n\n"
                                 "Program bu veritabanına geçsin mi? Şimdiki veritabanı tarihli bir adla saklanır; "
                                 "program kapanır, yeniden açtığınızda geri yüklenen veritabanıyla çalışır.")
                      .arg(item->text(0), restored))) {
        // Declining removes the restored file and ends the click through ds::Abort, so the current
        // database stays in use.
        dataModule().settings().discardRestored(restored);
        throw ds::Abort{};
    }
    dataModule().settings().switchToRestored(restored);
    // Set before accept(), so whoever opened the dialog can read switched() once it returns.
    m_switched = true;
    Msg::info(QStringLiteral("Veritabanı değiştirildi. Program şimdi kapanacak; yeniden açın."));
    accept();
}
