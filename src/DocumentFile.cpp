/*
 * Moves whole documents between disk and memory and turns each failure it detects into a
 * CommandError with a Portuguese message. Both readers open through openForReading and loop over
 * reads of at most ChunkSize bytes: readPieces hands back the raw bytes, while read feeds them to
 * a Decoder and returns the finished text. Both write overloads meet in the one that takes an
 * encoder, which checks for characters the format cannot hold, then for write permission, and only
 * then opens a QSaveFile.
 */
#include "DocumentFile.h"

#include "DocumentCodec.h"
#include "ErrorBox.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmorath::DocumentFile {

namespace {

constexpr qsizetype ChunkSize = 1 << 20;

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

[[noreturn]] void cannotOpen(const QString &fileName)
{
    throw CommandError(utf8("Não é possível abrir o arquivo %1").arg(fileName));
}

[[noreturn]] void cannotCreate(const QString &fileName)
{
    throw CommandError(utf8("Não é possível criar o arquivo %1").arg(fileName));
}

} // namespace

std::unique_ptr<QFile> openForReading(const QString &fileName)
{
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        cannotOpen(fileName);
    return file;
}

QList<QByteArray> readPieces(const QString &fileName, const ReadProgress &progress)
{
    const std::unique_ptr<QFile> file = openForReading(fileName);
    // Taken once at open, so done can pass total if the file grows during the loop.
    const qint64 total = file->size();
    QList<QByteArray> pieces;
    qint64 done = 0;
    for (;;) {
        QByteArray piece(ChunkSize, Qt::Uninitialized);
        const qint64 got = file->read(piece.data(), piece.size());
        if (got < 0)
            cannotOpen(fileName);
        if (got == 0)
            break;
        // Cuts off the uninitialised tail: a file of 2.5 MiB read in full chunks ends with a piece
        // of 524288 bytes.
        piece.truncate(got);
        pieces.append(std::move(piece));
        done += got;
        if (progress)
            progress(done, total);
    }
    return pieces;
}

QString read(const QString &fileName)
{
    const std::unique_ptr<QFile> file = openForReading(fileName);
    // Read in pieces so that the bytes and the text are never both whole in
    // memory.
    DocumentCodec::Decoder decoder(file->size());
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file->read(chunk.data(), chunk.size());
        if (got < 0)
            cannotOpen(fileName);
        if (got == 0)
            break;
        // The buffer is reused, so only the first got bytes belong to this read.
        decoder.feed(chunk.constData(), got);
    }
    return decoder.finish();
}

void write(const QString &fileName, const QString &text)
{
    DocumentCodec::Encoder encoder(text.size());
    encoder.feed(text);
    write(fileName, encoder);
}

void write(const QString &fileName, DocumentCodec::Encoder &encoder)
{
    if (const auto &bad = encoder.problem()) {
        // All values go into one arg call, so a "%2" inside the file name is not replaced in turn.
        // The code is padded to four digits: 0x3A9 shows as U+03A9, and 0x1F600 keeps its five.
        throw CommandError(
            utf8("Não é possível salvar o arquivo %1: o caractere \"%2\" (U+%3) da linha %4, "
                 "coluna %5, não existe na página de código Windows-1252. Nada foi gravado.")
                .arg(fileName, QString::fromUcs4(&bad->character, 1),
                     QString::number(uint(bad->character), 16).toUpper().rightJustified(4, u'0'),
                     QString::number(bad->line), QString::number(bad->column)));
    }
    const QByteArray bytes = encoder.finish();
    // A file nobody may write stays as it is, even for a user who could
    // replace it.
    const QFileInfo existing(fileName);
    constexpr auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // For root, isWritable can succeed whatever the mode says, so the write bits are tested as
    // well; a file with mode 0444 is refused either way.
    if (existing.exists() && (!existing.isWritable() || !(existing.permissions() & writeBits)))
        cannotCreate(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        cannotCreate(fileName);
    // A short write skips commit, so the target is not replaced by partial bytes.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        file.cancelWriting();
        throw CommandError(
            utf8("Não é possível gravar o arquivo %1. O conteúdo anterior foi mantido.")
                .arg(fileName));
    }
}

} // namespace velmorath::DocumentFile
