// The C library's allocator told to keep freed memory: glibc gives the top of its heap back
// when more than M_TRIM_THRESHOLD bytes there are free (128 KB by default, less than one boleto
// page's forms, display list and PDF buffers), so every page grew and shrank the heap again.
#include "platform/heap.h"

#include <malloc.h>

namespace kb {

void KeepFreedMemoryForTheBatch() {
  // 64 MB: far above a page's few hundred kilobytes, far below what a machine has.
  ::mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

}  // namespace kb
