#pragma once

#include <QMainWindow>

namespace dorvika {
class DailyBackup;
}

class QAction;
class TDM;
class QLabel;
class QMenu;
class QToolButton;

// Makes SIGTERM end the program from any window, the login among them: the data module shuts
// down as at a clean exit (TDM::shutDown: what was done is kept, an open card's own work is not)
// and every event loop ends, so the program returns from main.
void endOnTerminationSignal(TDM &dm);

// The main window: large buttons that open the list windows, the report and parameter menus,
// help and exit.
class TAnaMenu : public QMainWindow {
    Q_OBJECT
public:
    explicit TAnaMenu(QWidget *parent = nullptr);
    ~TAnaMenu() override;

    // False when the user left at the login window; the program then ends.
    bool loggedIn() const { return m_loggedIn; }

    // The state of the backups, in the status line: what runs, the last backup, or in red what
    // failed (a failure never stops the till's work).
    QLabel *lbYedek = nullptr;
    dorvika::DailyBackup *backups() const { return m_backups; }
    // On a clean exit: the data module shuts down (committing what is pending), then the exit
    // backup is taken. Returns what to log when it failed.
    QString closeDataAndBackUp();

    QWidget *pDugmeler;
    QToolButton *bStokListesi, *bPerakendeSatis, *bStokGiris, *bStokCikis;
    QToolButton *bRapor, *bParametreler, *bYardim, *bCikis;
    QLabel *lTanitim;
    QMenu *mParametreler, *mRapor;
    QAction *poStokRaporu, *poSatisAnaliz;
    QAction *poAyar, *poYedekler, *poAyirici, *poCariTanimlari, *poBirimTanimlari, *poGrupTanimlari, *poKullaniciBilgileri;

    void logInAndStart();
    void bYardimClick();
    void bCikisClick();
    void poAyarClick();
    void poYedeklerClick();
    void poKullaniciBilgileriClick();
    void poStokRaporuClick();
    void poSatisAnalizClick();
    void bStokListesiClick();
    void bPerakendeSatisClick();
    void poBirimTanimlariClick();
    void poGrupTanimlariClick();
    void bStokGirisClick();
    void bStokCikisClick();
    void poCariTanimlariClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QToolButton *toolButton(const char *name, const QString &caption, int picture);
    bool m_loggedIn = false;
    dorvika::DailyBackup *m_backups = nullptr;
    bool m_switchedDatabase = false;  // restored from a backup: the exit takes no backup
};
