#pragma once

#include <QString>

namespace velmorath::WindowsPath {

// The program names a few files by fixed Windows paths ("C:\windows\...").
// On Windows they are used as written. Elsewhere "C:\" stands for the folder
// driveC, and every further component is matched against the folder's
// entries without regard to letter case, as Windows does; a component that
// matches nothing is kept as written. Other paths are returned unchanged.
QString toLocal(const QString &windowsPath, const QString &driveC);

// The same with the "C:\" folder of the settings.
QString toLocal(const QString &windowsPath);

} // namespace velmorath::WindowsPath
