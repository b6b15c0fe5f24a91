// Room for the moments after an allocation failed. A block of address space
// is held back from the start; freeing it gives the rescue of a note's text
// (which streams the text and needs little) the memory to run where the
// program has none left. One handler, the main window's, rescues its note
// when a failed allocation reaches the event loop.
#pragma once
#include <cstddef>
#include <functional>

// Holds back bytes of address space, untouched (no page of it is used).
void reserveMemory(size_t bytes = size_t(32) << 20);
// Frees the block held back, if it is held.
void releaseMemoryReserve();
// Holds it back again, when there is room for it.
void restoreMemoryReserve();

// What runs when a failed allocation ends a command: none by default.
void setAllocationFailureHandler(std::function<void()> handler);
void handleAllocationFailure();
