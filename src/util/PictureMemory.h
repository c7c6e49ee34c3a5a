#pragma once

// Makes freed picture buffers go back to the system at once. The allocator otherwise learns
// from every freed picture to keep buffers of up to 32 MB in its heaps, one heap per thread that
// decoded one, and a job's peak memory grows with the number of threads instead of with the
// pictures alive. Call once at program start, before any thread starts.
void ReturnPictureMemoryPromptly();
