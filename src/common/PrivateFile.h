#pragma once

#include <QString>

namespace velmorath::PrivateFile {

// Makes the file readable and writable by its owner only, creating it empty
// when missing. Files replaced through QSaveFile keep the permissions of the
// file they replace, so a file prepared this way stays private from the first
// byte written. False when the file could be neither created nor changed, or
// something other than a regular file stands in its place.
bool prepare(const QString &fileName);

// Takes every permission but the owner's from an existing regular file.
void tighten(const QString &fileName);

} // namespace velmorath::PrivateFile
