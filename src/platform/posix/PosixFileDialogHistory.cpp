#include "platform/FileDialogHistory.h"

namespace velmorath::FileDialogHistory {

// Here the shared settings are a file, and the application points Qt's
// settings files where none can be made (setupApplication).
void keepToThisRun(QFileDialog *) {}

} // namespace velmorath::FileDialogHistory
