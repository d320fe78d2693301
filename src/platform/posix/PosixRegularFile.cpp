#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorath::RegularFile {

namespace {

bool isRegularFile(const QByteArray &native)
{
    struct stat st {};
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool openForReading(QFile &file, qint64 &size)
{
    // Nothing but a regular file is even opened (opening a device can act on
    // it); what was opened is checked again in case the name changed
    // meanwhile. Without waiting: a FIFO must not block until a writer comes.
    const QByteArray native = QFile::encodeName(file.fileName());
    if (!isRegularFile(native))
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    size = st.st_size;
    return true;
}

} // namespace velmorath::RegularFile
