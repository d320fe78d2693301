/*
 * Builds the names of whole copies and finds them again by the same rule: the search rebuilds the
 * name a copy of the file would have, then checks the origin recorded with each match. The notice
 * only formats the paths that search returns.
 */
#include "document/SaveCopies.h"

#include "platform/ReplaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmorath::SaveCopies {

namespace {

constexpr int NameLimit = 255;
constexpr int UniqueLength = 6;

// The start of name that fits in bytes, cut between characters.
QString fitting(const QString &name, int bytes)
{
    QString part = name;
    // Bytes are measured after encoding, since one character may take several; a surrogate pair
    // goes as a unit so that no lone half remains.
    while (QFile::encodeName(part).size() > bytes)
        part.chop(part.size() >= 2 && part.back().isLowSurrogate() ? 2 : 1);
    return part;
}

// Whole copies in folder whose name and recorded origin fit path.
QStringList copiesIn(const QString &folder, const QString &path)
{
    // An empty unique part is padded to six characters, so cutting 17 + 6 leaves "-NAME",
    // shortened just as in a real copy.
    const QString tail =
        wholeCopyName(QString(), QFileInfo(path).fileName()).mid(WholePrefix.size() + UniqueLength);
    const qsizetype length = WholePrefix.size() + UniqueLength + tail.size();
    QStringList found;
    const auto entries = QDir(folder).entryInfoList(
        {WholePrefix + QLatin1Char('*')},
        QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System, QDir::Time | QDir::Reversed);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // Without the length test, the copy of "a-b.txt" would also match "b.txt".
        if (name.size() != length || !name.endsWith(tail))
            continue;
        const QString from = ReplaceFile::originOf(entry.absoluteFilePath());
        // With no recorded origin, the name alone decides.
        if (from.isEmpty() || from == path)
            found << entry.absoluteFilePath();
    }
    return found;
}

} // namespace

QString wholeCopyName(const QString &unique, const QString &fileName)
{
    const QString head =
        WholePrefix + unique.leftJustified(UniqueLength, u'X', true) + QLatin1Char('-');
    return head + fitting(fileName, NameLimit - int(QFile::encodeName(head).size()));
}

QStringList keptCopiesOf(const QString &path, const QString &copiesFolder)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a missing file.
    const QString file = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    QStringList copies = copiesIn(QFileInfo(file).absolutePath(), file);
    if (QFileInfo(copiesFolder).isDir() &&
        QFileInfo(copiesFolder).canonicalFilePath() != QFileInfo(file).canonicalPath())
        copies += copiesIn(copiesFolder, file);
    return copies;
}

QString keptCopiesNotice(const QString &fileName, const QStringList &copies)
{
    if (copies.isEmpty())
        return QString();
    // Both arguments go in at once, so a "%2" inside the file name stays literal.
    return QString::fromUtf8("Uma gravação do arquivo %1 não terminou. O conteúdo que ele tinha "
                             "antes está guardado em %2.")
        .arg(fileName, copies.join(QStringLiteral(", ")));
}

} // namespace velmorath::SaveCopies
