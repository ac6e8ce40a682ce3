#pragma once

// Destroys a large container on a worker thread: freeing hundreds of thousands of strings takes
// long enough to be felt on the window's thread (a long report's pages, before the next report's
// first page). Only for values that may be destroyed on any thread and that nothing else uses:
// Qt's implicitly shared values and plain data. The worker's frees contend with the window
// thread's allocations, so it is kept for what the window would otherwise wait on at once.
// The freed memory then goes back to the system: the allocator would otherwise keep the pages of
// a report closed long ago in the program's size.

#include <QThreadPool>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <type_traits>
#include <utility>

namespace platform {

template <typename T>
void freeApart(T &&value)
{
    static_assert(!std::is_lvalue_reference_v<T>, "freeApart takes the container over: move it in");
    QThreadPool::globalInstance()->start([v = std::move(value)]() mutable {
        { T gone = std::move(v); }
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
}

} // namespace platform
