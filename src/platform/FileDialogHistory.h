#pragma once

class QFileDialog;

// Qt's file dialog writes its folders and history, when it is destroyed, to
// the settings every Qt program of the user shares; this program keeps no
// state between runs.
namespace velmorath::FileDialogHistory {

// Keeps the dialog from writing them.
void keepToThisRun(QFileDialog *dialog);

} // namespace velmorath::FileDialogHistory
