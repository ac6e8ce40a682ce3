#pragma once

namespace ds {

// The silent abort: a handler throws it to stop the operation under way (a post, a delete,
// starting a row, a window's action). Nothing is shown; the application object swallows it
// at the event loop.
struct Abort {};

} // namespace ds
