/*
 * Runs command-line programs and picks single fields out of the text pdfinfo prints.
 */
#include "PdfTools.h"

#include <QProcess>

namespace velmorath::test {

QString outputOf(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QStringLiteral("<%1 did not run>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfInfo(const QString &pdf, const QString &field)
{
    const QStringList lines = outputOf(QStringLiteral("pdfinfo"), {pdf}).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // The colon belongs to the match, so "Page" does not find "Pages: 3"; for "Pages" the
        // padding is trimmed and "3" returned.
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    }
    return QString();
}

} // namespace velmorath::test
