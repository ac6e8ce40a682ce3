#pragma once

#include <exception>
#include <functional>

namespace ds {

// Where code below the windows hands a failure it must go on after (a damaged file read at
// start): the application object installs the function that shows it in the one error box.
// Without one the failure is only logged.
using ProblemReporter = std::function<void(const std::exception_ptr &)>;
void setProblemReporter(ProblemReporter reporter);
void reportProblem(const std::exception_ptr &problem);

} // namespace ds
