#pragma once

namespace velmorath::ThreadPriority {

// Makes the calling thread yield to the window's: `steps` below normal, as
// QThread's priorities count them (1 low, 2 lowest). Qt's own thread
// priority does this on Windows; on Linux an ordinary thread needs a
// niceness of its own. Raising it again is left to the system: a worker
// once lowered stays so.
void lowerCurrentThread(int steps);

} // namespace velmorath::ThreadPriority
