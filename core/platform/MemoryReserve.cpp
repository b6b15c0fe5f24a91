/*
 * Keeps one malloc block in hand; handleAllocationFailure frees it, runs the handler in the room
 * gained, then takes it again. The size is kept apart from the pointer, so a released block can be
 * restored at the same size.
 */
#include "core/platform/MemoryReserve.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

void* reserve = nullptr;
size_t reserveSize = 0;
std::function<void()> failureHandler;

} // namespace

void reserveMemory(size_t bytes)
{
    releaseMemoryReserve();
    reserveSize = bytes;
    restoreMemoryReserve();
}

void releaseMemoryReserve()
{
    std::free(reserve);
    reserve = nullptr;
}

void restoreMemoryReserve()
{
    // A failed malloc leaves reserve null, so a later call tries again.
    if (!reserve && reserveSize > 0)
        reserve = std::malloc(reserveSize);
}

void setAllocationFailureHandler(std::function<void()> handler)
{
    failureHandler = std::move(handler);
}

void handleAllocationFailure()
{
    releaseMemoryReserve();
    if (failureHandler) {
        try {
            failureHandler();
        } catch (const std::bad_alloc&) {
            std::fputs("Quillet: out of memory\n", stderr);
        }
    } else {
        std::fputs("Quillet: out of memory\n", stderr);
    }
    restoreMemoryReserve();
}
