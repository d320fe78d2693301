#pragma once

class QDialog;

// Qt's file and colour dialogs write their folders, history and custom
// colours, when they are destroyed, to the settings every Qt program of the
// user shares; this program keeps no state between runs.
namespace velmorath::DialogSettings {

// Keeps the dialog from writing them.
void keepToThisRun(QDialog *dialog);

} // namespace velmorath::DialogSettings
