#include "platform/foundation/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fnd::memory {

void releaseFreedHeap()
{
#if defined(__GLIBC__)
    // Zero padding: also the free pages inside the heap, not only its top (fragmented by the
    // objects that outlive the burst, the top is rarely free).
    malloc_trim(0);
#endif
}

} // namespace fnd::memory
