// The modal window driver the window tests rely on: it must fail a test rather than hang it.

#include "ModalDriver.h"

#include "platform/ui/Msg.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(ModalDriver, FailsInsteadOfHangingWhenAWindowIsLeftOpenOrNeverComes)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ModalDriver driver([](QWidget *) {}, 50);
            ui::Msg::info("Kaydedildi");  // returns only because the driver closes the box
        },
        "left open");
    EXPECT_NONFATAL_FAILURE({ ModalDriver driver([](QWidget *) {}); }, "never came");
}
