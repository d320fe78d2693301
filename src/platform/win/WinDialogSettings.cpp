#include "platform/DialogSettings.h"

#include <QCoreApplication>
#include <QDialog>

namespace velmorath::DialogSettings {

// Here the shared settings are the registry (HKEY_CURRENT_USER\Software\
// QtProject), which no settings path of the application can redirect, and
// the dialog writes them as it is destroyed. So the dialog is not destroyed
// with its window at the end: the process ends with it still there (the
// application only destroys the native windows of what is left).
void keepToThisRun(QDialog *dialog)
{
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog,
                     [dialog] { dialog->setParent(nullptr); });
}

} // namespace velmorath::DialogSettings
