#include "platform/Memory.h"

#include <limits>
#include <windows.h>

namespace velmorath::Memory {

Room available()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    return {qint64(status.ullAvailPageFile), qint64(status.ullAvailVirtual)};
}

} // namespace velmorath::Memory
