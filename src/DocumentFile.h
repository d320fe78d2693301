#pragma once

#include "DocumentCodec.h"

#include <QString>

namespace velmorath {

// Reading and writing whole document files (format: DocumentCodec). Failures
// are raised as CommandError with the text the user reads.
namespace DocumentFile {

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
