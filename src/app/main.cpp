// Dorvika Free: the stock, document and point-of-sale program of a small shop.

#include "app/U_AnaMenu.h"
#include "app/U_FrmShow.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"
#include "platform/ui/LogFile.h"

#include <QGuiApplication>
#include <QScreen>

#include <optional>

int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    // What the program logs (a failed backup, a stock-sums fold that did not run) is kept beside
    // it, for whoever looks after the shop's computer.
    const ui::LogFile log(ui::LogFile::defaultPath());
    if (!ui::Application::guarded(db::useLockDirOfUser))
        return 1;
    endOnTerminationSignal();
    int rc = 0;
    {
        // A database error while logging in (another till holding a row, a lost server) is shown
        // in the one error box; the program then ends instead of aborting.
        std::optional<TAnaMenu> menu;
        if (!ui::Application::guarded([&] { menu.emplace(); }))
            return 1;
        TAnaMenu &AnaMenu = *menu;
        if (!AnaMenu.loggedIn())
            return 0;
        TFrmShow frmShow;
        FrmShow = &frmShow;
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            AnaMenu.setGeometry(screen->availableGeometry());  // also where no window manager maximises
        AnaMenu.showMaximized();
        rc = app.exec();
        FrmShow = nullptr;
        // A clean exit leaves a backup of the day's work (a failure is only logged: the next
        // start takes the day's backup again if none is there).
        if (rc == 0) {
            const QString failed = AnaMenu.closeDataAndBackUp();
            if (!failed.isEmpty())
                qWarning("%s", qPrintable(QStringLiteral("Çıkış yedeği alınamadı: ") + failed));
        }
    }
    // The data module belongs to the application object and goes with it, committing what is
    // pending as its connection closes.
    return rc;
}
