#pragma once

#include "DocumentCodec.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QFile;

namespace velmorath {

// Reading and writing whole document files (format: DocumentCodec). Failures
// are raised as CommandError with the text the user reads.
namespace DocumentFile {

// The one way a document is opened for reading: the open file, or the error
// the user reads.
std::unique_ptr<QFile> openForReading(const QString &fileName);

// Bytes read so far and the file's size at open.
using ReadProgress = std::function<void(qint64 done, qint64 total)>;

// The whole file's bytes in pieces of about a megabyte, or an error; nothing
// is returned half-read. The bytes are half the size of the decoded text, and
// a caller can drop each piece once it has used it.
QList<QByteArray> readPieces(const QString &fileName, const ReadProgress &progress = {});

// The whole file as text, or an error; nothing is returned half-read.
QString read(const QString &fileName);

// Writes the text beside the old file and replaces it only once the new one
// is complete, keeping its permissions. Text that the format cannot hold is
// refused before anything is written.
void write(const QString &fileName, const QString &text);

// The same for a text already fed to an encoder.
void write(const QString &fileName, DocumentCodec::Encoder &encoder);

} // namespace DocumentFile

} // namespace velmorath
