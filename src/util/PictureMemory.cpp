#include "util/PictureMemory.h"

#include <malloc.h>

void ReturnPictureMemoryPromptly()
{
    // A fixed threshold also stops glibc from raising it as large blocks are freed. Every block
    // from 1 MB up (a picture row set, a decoded file) is then mapped on its own and unmapped
    // when freed; smaller ones stay in the heaps, where they are cheap.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}
