#pragma once
// Memory of this process as the operating system and the allocator see it, for run reports.

namespace app {

// The most resident memory the process has had so far [MiB].
double peak_rss_mb();
// Resident memory now [MiB]; 0 where /proc/self/statm cannot be read.
double current_rss_mb();
// The part of it that is not backed by files [MiB]: the heap, stacks and other private pages, without the
// program's code, which grows whenever a path runs for the first time.
double current_anon_rss_mb();
// Bytes handed out by malloc and not yet freed [MiB]. Unlike resident memory it does not include pages the
// allocator keeps for reuse, so it shows a leak without the noise of how freed memory is cached.
double heap_in_use_mb();
// Hands the allocator's free pages back to the system, in every arena.
void release_free_memory();
// Lets every thread allocate from the main thread's arena. Call before threads start.
void use_one_allocator_arena();

}  // namespace app
