#include "startup/HeapReserve.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace korslenta {

namespace {

constexpr std::size_t kHeapStep = std::size_t(64) << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

}  // namespace

void reserveHeapForTables() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));

    // One allocation larger than anything free makes the heap grow by it and the step; the grown
    // part is then marked for huge pages. Later growth beyond it gets ordinary pages.
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    void* probe = std::malloc(kHeapStep);
    if (probe) *static_cast<volatile char*>(probe) = 0;  // kept: an unused block may be left out
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(probe);
    const std::uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
    if (before == std::uintptr_t(-1) || after <= start + kHugePage) return;
    madvise(reinterpret_cast<void*>(start), (after - start) & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
}

}  // namespace korslenta
