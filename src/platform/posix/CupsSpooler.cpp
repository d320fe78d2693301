#include "platform/PrintSpooler.h"

#include <cups/cups.h>

namespace velmorath::PrintSpooler {

bool lastJobRefused()
{
    // CUPS keeps the status of the last request of each thread; handing in
    // a job is the last request a print makes.
    return cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE;
}

} // namespace velmorath::PrintSpooler
