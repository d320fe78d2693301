#pragma once

#include <QFile>

namespace velmorath::RegularFile {

// Opens the file for reading when it is a regular file, also behind a link;
// a FIFO, device or socket is refused at once, without waiting for a writer
// and without opening it where opening alone can act on it. size receives
// the file's size at the moment it was opened. False when refused or not
// opened.
bool openForReading(QFile &file, qint64 &size);

} // namespace velmorath::RegularFile
