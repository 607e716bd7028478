#pragma once
// Memory of this process as the operating system and the allocator see it, for run reports.

namespace app {

// The most resident memory the process has had so far [MiB].
double peak_rss_mb();
// Resident memory now [MiB]; 0 where /proc/self/statm cannot be read.
double current_rss_mb();
// Bytes handed out by malloc and not yet freed [MiB]. Unlike resident memory it does not include pages the
// allocator keeps for reuse, so it shows a leak without the noise of how freed memory is cached.
double heap_in_use_mb();
// Hands the allocator's free pages back to the system, in every arena.
void release_free_memory();

}  // namespace app
