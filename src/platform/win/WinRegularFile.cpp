/*
 * Opens a file read-only if its name leads to a regular file; size is set only on success.
 */
#include "platform/RegularFile.h"

#include <QFileInfo>

namespace velmorath::RegularFile {

bool openForReading(QFile &file, qint64 &size)
{
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    size = file.size();
    return true;
}

} // namespace velmorath::RegularFile
