#include "platform/ReplaceFile.h"

#include <QSaveFile>

namespace velmorath::ReplaceFile {

// Qt's own replacement by rename, written unbuffered; it leaves no copy.
Result replace(const Request &request, const QByteArray &bytes, QString &copyPath)
{
    copyPath.clear();
    QSaveFile file(request.fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Result::CannotOpen;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return Result::NotWritten;
    }
    return file.commit() ? Result::Written : Result::NotWritten;
}

QString originOf(const QString &)
{
    return QString();
}

} // namespace velmorath::ReplaceFile
