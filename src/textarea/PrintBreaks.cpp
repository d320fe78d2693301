/*
 * Copies the text in one pass, inserting breaks only where a long run and a cluster boundary
 * allow.
 */
#include "textarea/PrintBreaks.h"

#include "textarea/RowBreaker.h"

namespace velmorath::PrintBreaks {

namespace {

constexpr QChar ZeroWidthSpace(0x200b);

} // namespace

QString withBreakOpportunities(QStringView text)
{
    if (text.size() <= LongRun)
        return text.toString();
    QString broken;
    qsizetype copied = 0;
    qsizetype runStart = 0;
    qsizetype sinceBreak = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) {
            runStart = i + 1;
            sinceBreak = 0;
            continue;
        }
        ++sinceBreak;
        // In an unbroken run the first break goes before index 256, the next before 264; a
        // combining mark there delays it to the next cluster.
        if (i - runStart < LongRun || sinceBreak <= Spacing || !RowBreaker::startsCluster(text, i))
            continue;
        if (broken.isEmpty())
            broken.reserve(text.size() + text.size() / Spacing + 1);
        broken += text.sliced(copied, i - copied);
        broken += ZeroWidthSpace;
        copied = i;
        sinceBreak = 1;
    }
    // No break can fall at index 0, so 0 means none was added.
    if (copied == 0)
        return text.toString();
    broken += text.sliced(copied);
    return broken;
}

} // namespace velmorath::PrintBreaks
