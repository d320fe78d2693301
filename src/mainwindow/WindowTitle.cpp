/*
 * Joins AppTitle and the file name unaltered, so any directory part shows too.
 */
#include "mainwindow/WindowTitle.h"

#include "common/ErrorBox.h"

namespace velmorath {

QString windowTitleFor(const QString &fileName)
{
    return AppTitle + QStringLiteral(" - ") +
           (fileName.isEmpty() ? QStringLiteral("Sem nome") : fileName);
}

} // namespace velmorath
