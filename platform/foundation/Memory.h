#pragma once

namespace fnd::memory {

// Hands the pages of freed heap memory back to the system. The allocator keeps what a burst of
// short-lived objects freed (a contact list's import, thousands of rows made and dropped) for
// later use, so without this the process stays as large as at the burst's peak. Call once such
// a burst is over, not on every turn: it walks the whole free heap.
void releaseFreedHeap();

} // namespace fnd::memory
