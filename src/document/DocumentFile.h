#pragma once

#include "document/DocumentCodec.h"
#include "platform/ReplaceFile.h"

#include <QFile>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace velmorath {

// Reading and writing whole document files (format: DocumentCodec). Failures
// are raised as CommandError with the text the user reads.
namespace DocumentFile {

// A name that lost bytes on its way from the file system: the file's name
// is not UTF-8, so a character could not be read back (shown as U+FFFD) and
// the name as the program has it names no file. Such names are refused with
// a message that says so; the file must be renamed to be used.
bool nameLostBytes(const QString &fileName);

// A document opened for reading, with the size it had when it was opened.
// Readers stop at that size, so a file growing meanwhile cannot run memory
// out.
struct OpenedForReading {
    std::unique_ptr<QFile> file;
    qint64 size = 0;
};

// The one way every reader opens a document. Only regular files are read,
// also behind a link; a FIFO, device or socket is refused at once, without
// waiting for a writer. Raises "Não é possível abrir o arquivo %s".
OpenedForReading openForReading(const QString &fileName);

// Bytes read so far and the file's size at open.
using ReadProgress = std::function<void(qint64 done, qint64 total)>;

// The whole file's bytes in pieces of about a megabyte, handed to `each`
// as they are read, before the progress is told, and kept nowhere else. A
// file that shrinks meanwhile is an error, as is running out of memory; an
// error raised after some pieces were handed on means the file is not whole.
void readEach(const QString &fileName, const ReadProgress &progress,
              const std::function<void(QByteArray piece)> &each);

// The same pieces kept in a list, or an error; nothing is returned
// half-read. The bytes are half the size of the decoded text.
QList<QByteArray> readPieces(const QString &fileName, const ReadProgress &progress = {});

// The whole file as text, or an error; nothing is returned half-read. Running
// out of memory is reported as an error too.
QString read(const QString &fileName);

// Replaces the file's content, keeping its owner, group, mode and hard links
// (see FileReplacer): reports success only once every byte is on disk, and a
// failure leaves the old content intact. Text that the format cannot hold is
// refused before anything is written.
void write(const QString &fileName, const QString &text);

// The same for a text already fed to an encoder.
void write(const QString &fileName, DocumentCodec::Encoder &encoder);

// Raises the refusal of a text with a character the format cannot hold,
// found before anything is written; nothing when there is none.
void refuseUnrepresentable(const QString &fileName,
                           const std::optional<DocumentCodec::Unrepresentable> &problem);

// The same for content produced in pieces, already checked, so that the
// bytes need never be whole in memory.
void write(const QString &fileName, const ReplaceFile::Content &content);

} // namespace DocumentFile

} // namespace velmorath
