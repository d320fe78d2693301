#include "platform/Memory.h"

#include <limits>
#include <windows.h>

namespace velmorath::Memory {

Room available()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()};
    return {std::int64_t(status.ullAvailPageFile), std::int64_t(status.ullAvailVirtual)};
}

void preferHugePages(void *, std::size_t)
{
    // Large pages need a privilege the program does not hold.
}

} // namespace velmorath::Memory
