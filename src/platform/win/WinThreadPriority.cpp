#include "platform/ThreadPriority.h"

namespace velmorath::ThreadPriority {

// QThreadPool's thread priority already lowers its threads on Windows.
void lowerCurrentThread(int) {}

} // namespace velmorath::ThreadPriority
