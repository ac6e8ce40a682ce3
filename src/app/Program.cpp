#include "app/Program.h"

#include "app/U_AnaMenu.h"
#include "app/U_FrmShow.h"
#include "data/BusyNotice.h"
#include "data/U_DB.h"
#include "platform/ui/Application.h"

#include <QGuiApplication>
#include <QScreen>

namespace dorvika {

int runProgram(ui::Application &app, std::optional<TDM> &dm)
{
    // The data module lives as long as the program; the windows reach it through dataModule().
    // It shuts down in one place (TDM::shutDown), on a clean exit and a termination signal alike.
    if (!ui::Application::guarded([&] { dm.emplace(); }))
        return 1;
    endOnTerminationSignal(*dm);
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
        dorvika::busyNoticeFunction() = [&frmShow](const QString &text) { frmShow.showBusy(text); };
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            AnaMenu.setGeometry(screen->availableGeometry());  // also where no window manager maximises
        AnaMenu.showMaximized();
        rc = app.exec();
        dorvika::busyNoticeFunction() = nullptr;
        // A clean exit leaves a backup of the day's work (a failure is only logged: the next
        // start takes the day's backup again if none is there).
        if (rc == 0) {
            const QString failed = AnaMenu.closeDataAndBackUp();
            if (!failed.isEmpty())
                qWarning("%s", qPrintable(QStringLiteral("Çıkış yedeği alınamadı: ") + failed));
        }
    }
    return rc;
}

} // namespace dorvika
