#pragma once

namespace korslenta {

// Prepares the heap for whole-table work, once, at the start of a program, before threads.
//
// A read of 15000 items and its workbook touch some 40 MB of fresh memory; on virtual machines a
// page fault costs microseconds, and 4 KiB faults were most of such a command's time. So the heap
// grows in large steps that are asked to be backed by huge pages, large buffers come from the
// heap instead of mappings of their own, and freed memory stays for the next command instead of
// going back to the system and being faulted in again.
//
// Only the main arena (the first thread's allocations) benefits; where the allocator is not
// glibc's (sanitizer builds), nothing changes.
void reserveHeapForTables();

}  // namespace korslenta
