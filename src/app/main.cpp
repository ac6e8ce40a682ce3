// Dorvika Free: the stock, document and point-of-sale program of a small shop.

#include "app/Program.h"
#include "data/U_DB.h"
#include "platform/db/Connection.h"
#include "platform/ui/Application.h"
#include "platform/ui/LogFile.h"

#include <optional>

int main(int argc, char **argv)
{
    ui::Application::holdTerminationSignals();  // before any thread: see there why
    ui::Application app(argc, argv);
    // What the program logs (a failed backup, a stock-sums fold that did not run) is kept beside
    // it, for whoever looks after the shop's computer.
    const ui::LogFile log(ui::LogFile::defaultPath());
    if (!ui::Application::guarded(db::useLockDirOfUser))
        return 1;
    std::optional<TDM> dm;
    const int rc = dorvika::runProgram(app, dm);
    // The engine's own threads end before the process tears down, after its last connection.
    dm.reset();
    db::shutdownEngine();
    return rc;
}
