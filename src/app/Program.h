#pragma once

// The program from the data module's making to the main window's end, as the executable runs it
// (and a benchmark of its start-up, which must time the same code).

#include <optional>

class TDM;
namespace ui {
class Application;
}

namespace dorvika {

// Makes the data module into `dm`, logs in, shows the main window and runs the event loop until
// it ends; a clean end leaves the exit backup. Returns the exit code.
int runProgram(ui::Application &app, std::optional<TDM> &dm);

} // namespace dorvika
