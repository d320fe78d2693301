#include "platform/PrintSpooler.h"

namespace velmorath::PrintSpooler {

bool lastJobRefused()
{
    // Qt's Windows print engine sees the spooler's answer and sets the
    // printer's error state.
    return false;
}

} // namespace velmorath::PrintSpooler
