#include "platform/DialogSettings.h"

namespace velmorath::DialogSettings {

// Here the shared settings are a file, and the application points Qt's
// settings files where none can be made (setupApplication).
void keepToThisRun(QDialog *) {}

} // namespace velmorath::DialogSettings
