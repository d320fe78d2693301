#include "platform/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#if __has_include(<sys/syscall.h>)
#include <sys/syscall.h>
#endif

namespace velmorath::ThreadPriority {

void lowerCurrentThread(int steps)
{
#ifdef SYS_gettid
    // Nicer than the process by 5 for each step below normal.
    const int by = std::clamp(steps * 5, 0, 19);
    thread_local int lowered = 0;
    if (by <= lowered)
        return;
    const id_t thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    // Should it fail the thread runs at the window's priority: slower
    // typing, never a wrong result.
    if (errno == 0 && setpriority(PRIO_PROCESS, thread, std::min(19, now + by - lowered)) == 0)
        lowered = by;
#else
    (void)steps;
#endif
}

} // namespace velmorath::ThreadPriority
