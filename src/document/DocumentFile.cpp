/*
 * Loads document files in bounded pieces and saves them through an encoder and a file replacer,
 * raising each failure as a CommandError with a message for the user. The readers share
 * openForReading and one piece loop, and differ in whether they hand on, collect or decode the
 * pieces. The write overloads form a chain: text is encoded, the encoder is checked for a refused
 * character, and the resulting content replaces the file.
 */
#include "document/DocumentFile.h"

#include "common/ErrorBox.h"
#include "common/Settings.h"
#include "document/DocumentCodec.h"
#include "document/FileReplacer.h"
#include "platform/RegularFile.h"

#include <QFileInfo>
#include <new>

namespace velmorath::DocumentFile {

namespace {

// Bounds each read: a file of 2.5 times this size arrives in three pieces when every read is
// filled, and in more when some fall short.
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

// Called only for results other than Written and CannotOpen. The default message promises that the
// old content was kept, so a new result for which that does not hold needs a case of its own.
[[noreturn]] void cannotWrite(const QString &fileName, FileReplacer::Result result,
                              const QString &copy)
{
    switch (result) {
    case FileReplacer::Result::CopyKept:
        // Both names go into one arg call, which fills the markers in a single pass; with chained
        // calls, a "%2" inside the file name would be replaced too.
        throw CommandError(
            utf8("Não é possível gravar o arquivo %1. O conteúdo anterior está guardado em %2.")
                .arg(fileName, copy));
    case FileReplacer::Result::CopyNotRemoved:
        throw CommandError(utf8("O arquivo %1 foi gravado, mas a cópia do seu conteúdo anterior, "
                                "%2, não pôde ser removida.")
                               .arg(fileName, copy));
    case FileReplacer::Result::NotConfirmed:
        throw CommandError(
            utf8("Não é possível gravar o arquivo %1: o disco não confirmou a gravação.")
                .arg(fileName));
    default:
        throw CommandError(
            utf8("Não é possível gravar o arquivo %1. O conteúdo anterior foi mantido.")
                .arg(fileName));
    }
}

[[noreturn]] void outOfMemory(const QString &fileName)
{
    throw CommandError(
        utf8("Memória insuficiente para abrir o arquivo %1. O texto não foi alterado.")
            .arg(fileName));
}

// Half a file is never taken for the whole.
[[noreturn]] void shrankWhileRead(const QString &fileName)
{
    throw CommandError(utf8("O arquivo %1 não pôde ser lido por inteiro: ficou menor durante a "
                            "leitura. O texto não foi alterado.")
                           .arg(fileName));
}

} // namespace

bool nameLostBytes(const QString &fileName)
{
    // U+FFFD is also a legal character in a name, so its presence alone proves nothing; the name
    // is refused only when no such file exists.
    return fileName.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(fileName);
}

OpenedForReading openForReading(const QString &fileName)
{
    if (nameLostBytes(fileName))
        throw CommandError(utf8("Não é possível abrir o arquivo %1: o nome do arquivo tem bytes "
                                "que não formam texto UTF-8. Renomeie o arquivo para abri-lo.")
                               .arg(fileName));
    OpenedForReading opened;
    opened.file = std::make_unique<QFile>(fileName);
    // Fills in opened.size, the limit that the piece loop keeps to.
    if (!RegularFile::openForReading(*opened.file, opened.size))
        cannotOpen(fileName);
    return opened;
}

namespace {

// Hands the opened file's bytes to `take` a piece at a time, up to the size
// the file had when opened; one that shrank meanwhile is an error.
template <typename Take>
void readEachPiece(const QString &fileName, const OpenedForReading &opened, Take take)
{
    // For an empty file the body never runs: no piece is handed on and no progress is told, so
    // readers end with an empty list or text.
    for (qint64 done = 0; done < opened.size;) {
        // The last piece is only as long as what remains, so bytes appended after opening are not
        // read.
        QByteArray piece(qMin<qint64>(ChunkSize, opened.size - done), Qt::Uninitialized);
        const qint64 got = opened.file->read(piece.data(), piece.size());
        if (got < 0)
            cannotOpen(fileName);
        // Nothing read before the expected size means the end came early; without this test the
        // loop would never finish.
        if (got == 0)
            shrankWhileRead(fileName);
        // A read may return less than asked, and the rest of the buffer is uninitialized.
        piece.truncate(got);
        // Counted before the call, so the progress told after a piece includes it.
        done += got;
        take(std::move(piece), done);
    }
}

} // namespace

void readEach(const QString &fileName, const ReadProgress &progress,
              const std::function<void(QByteArray piece)> &each)
{
    const OpenedForReading opened = openForReading(fileName);
    // Also covers memory running out inside `each` or `progress`; a CommandError passes through
    // unchanged.
    try {
        readEachPiece(fileName, opened, [&](QByteArray &&piece, qint64 done) {
            each(std::move(piece));
            if (progress)
                progress(done, opened.size);
        });
    } catch (const std::bad_alloc &) {
        outOfMemory(fileName);
    }
}

QList<QByteArray> readPieces(const QString &fileName, const ReadProgress &progress)
{
    QList<QByteArray> pieces;
    // If a later piece fails, the exception destroys the list, so the caller gets no partial
    // result.
    readEach(fileName, progress, [&](QByteArray piece) { pieces.append(std::move(piece)); });
    return pieces;
}

QString read(const QString &fileName)
{
    const OpenedForReading opened = openForReading(fileName);
    try {
        // Decoded piece by piece, so that the bytes and the text are never
        // both whole in memory.
        DocumentCodec::Decoder decoder(opened.size);
        readEachPiece(fileName, opened, [&](QByteArray &&piece, qint64) {
            decoder.feed(piece.constData(), piece.size());
        });
        return decoder.finish();
    } catch (const std::bad_alloc &) {
        outOfMemory(fileName);
    }
}

void write(const QString &fileName, const QString &text)
{
    DocumentCodec::Encoder encoder(text.size());
    // A refused character is not lost by ignoring the result: the encoder remembers it, and the
    // overload called next raises it.
    encoder.feed(text);
    write(fileName, encoder);
}

void refuseUnrepresentable(const QString &fileName,
                           const std::optional<DocumentCodec::Unrepresentable> &problem)
{
    if (const auto &bad = problem) {
        // The code point is shown in upper-case hexadecimal with at least four digits: 0x101 reads
        // U+0101, and 0x1F600 keeps its five digits as U+1F600.
        throw CommandError(
            utf8("Não é possível salvar o arquivo %1: o caractere \"%2\" (U+%3) da linha %4, "
                 "coluna %5, não existe na página de código Windows-1252. Nada foi gravado.")
                .arg(fileName, QString::fromUcs4(&bad->character, 1),
                     QString::number(uint(bad->character), 16).toUpper().rightJustified(4, u'0'),
                     QString::number(bad->line), QString::number(bad->column)));
    }
}

void write(const QString &fileName, DocumentCodec::Encoder &encoder)
{
    // Must come before finish, which returns no bytes after a problem: without this check the
    // document would be replaced by an empty file. finish also moves the bytes out, so an encoder
    // serves for one write.
    refuseUnrepresentable(fileName, encoder.problem());
    write(fileName, ReplaceFile::Content::of(encoder.finish()));
}

void write(const QString &fileName, const ReplaceFile::Content &content)
{
    // A file nobody may write stays as it is, even for a user who could
    // replace it.
    const QFileInfo existing(fileName);
    constexpr auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // isWritable alone is not enough, since an administrator may write even a file of mode 0444;
    // the second test finds no write bit there and refuses. A file that does not exist yet skips
    // both tests.
    if (existing.exists() && (!existing.isWritable() || !(existing.permissions() & writeBits)))
        cannotCreate(fileName);
    FileReplacer replacer(fileName, Settings::documentCopiesFolder());
    const FileReplacer::Result result = replacer.replace(content);
    if (result == FileReplacer::Result::Written)
        return;
    if (result == FileReplacer::Result::CannotOpen)
        cannotCreate(fileName);
    // The path is asked for after replace, from the same replacer, because two of the messages
    // name the copy it left behind.
    cannotWrite(fileName, result, replacer.copyPath());
}

} // namespace velmorath::DocumentFile
