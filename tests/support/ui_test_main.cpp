// The main of the window and ui tests: the program's own application object around the tests,
// headless unless a platform is named.

#include "platform/db/Connection.h"
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ui::Application app(argc, argv);
    const int result = RUN_ALL_TESTS();
    db::shutdownEngine();
    return result;
}
