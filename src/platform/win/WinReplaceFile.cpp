/*
 * Streams the produced content into a QSaveFile, which takes the target's place only once exactly
 * the announced number of bytes has been written.
 */
#include "platform/ReplaceFile.h"

#include <QSaveFile>

namespace velmorath::ReplaceFile {

// Qt's own replacement by rename, written unbuffered; it leaves no copy.
Result replace(const Request &request, const Content &content, QString &copyPath)
{
    copyPath.clear();
    QSaveFile file(request.fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Result::CannotOpen;
    qint64 written = 0;
    const bool produced = content.produce([&](QByteArrayView piece) {
        // With a size of 10 and 8 written, a piece of 3 is refused before any of it is written.
        if (written + piece.size() > content.size ||
            file.write(piece.data(), piece.size()) != piece.size())
            return false;
        written += piece.size();
        return true;
    });
    // Content that ends short, say 8 bytes of 10, is dropped too, and the old file stays.
    if (!produced || written != content.size) {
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
