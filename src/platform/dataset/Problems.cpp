/*
 * Keeps one reporter in a function-local static, created on first use; setProblemReporter replaces
 * it, and reportProblem calls it whenever one is set.
 */
#include "platform/dataset/Problems.h"

#include <QtGlobal>

namespace ds {

namespace {
ProblemReporter &installed()
{
    static ProblemReporter reporter;
    return reporter;
}
} // namespace

void setProblemReporter(ProblemReporter reporter)
{
    installed() = std::move(reporter);
}

void reportProblem(const std::exception_ptr &problem)
{
    if (installed()) {
        installed()(problem);
        return;
    }
    // With no reporter, the exception is rethrown only to reach its message for the log.
    try {
        std::rethrow_exception(problem);
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
    } catch (...) {
        qWarning("unknown failure");
    }
}

} // namespace ds
