/*
 * Counts the display rows of a job's paragraphs and lends out the row breakers this takes. A
 * breaker goes from take() into countJob() and back through give(). The job is walked paragraph by
 * paragraph, over raw bytes or decoded text, and the result carries the job's generation and id.
 * The pool's mutex guards only the free list and the number made; the counting itself takes no
 * lock, as job and breaker belong to one thread meanwhile.
 */
#include "textarea/RowJobs.h"

#include "platform/ThreadPriority.h"

#include <QMutexLocker>
#include <algorithm>
#include <cstdint>

namespace velmorath {

BreakerPool::BreakerPool(const QFont &font, qreal width, int ready) : font_(font), width_(width)
{
    for (int i = 0; i < ready; ++i)
        free_.push_back(std::make_unique<RowBreaker>(font_, width_));
    made_ = ready;
}

std::unique_ptr<RowBreaker> BreakerPool::take()
{
    {
        QMutexLocker lock(&mutex_);
        if (!free_.empty()) {
            std::unique_ptr<RowBreaker> breaker = std::move(free_.back());
            free_.pop_back();
            return breaker;
        }
        // Counted while the lock is held, but built after it is released, so that building a
        // breaker does not hold up other threads.
        ++made_;
    }
    return std::make_unique<RowBreaker>(font_, width_);
}

qsizetype BreakerPool::memoryBytes(qsizetype longest) const
{
    QMutexLocker lock(&mutex_);
    // Breakers lent out are included, since take() and give() leave made_ as it is for an existing
    // one.
    return made_ * breakerBytes(longest);
}

qsizetype breakerBytes(qsizetype longest)
{
    // The advances alone come to 65536 * 2 * 4 = 524288 bytes a breaker.
    return qsizetype(sizeof(RowBreaker)) + 0x10000 * 2 * qsizetype(sizeof(std::int32_t)) + longest +
           1;
}

qsizetype jobBytes(const RowJob &job)
{
    return job.text.capacity() * qsizetype(sizeof(QChar)) + job.paragraphs * qsizetype(sizeof(int));
}

// At most: a run of the file's bytes is counted from the bytes, and only a
// long paragraph in it is decoded.
qsizetype decodedBytes(const RowJob &job)
{
    return job.bytes.isNull() ? 0 : (job.to - job.from) * qsizetype(sizeof(QChar));
}

void lowerThreadPriority(QThread::Priority priority)
{
    // NormalPriority is 3, so LowPriority (2) lowers by 1 and IdlePriority (0) by 3; normal or
    // higher gives 0.
    ThreadPriority::lowerCurrentThread(std::max(0, QThread::NormalPriority - int(priority)));
}

void BreakerPool::give(std::unique_ptr<RowBreaker> breaker)
{
    QMutexLocker lock(&mutex_);
    // Not checked: a null pushed here would be handed out by a later take().
    free_.push_back(std::move(breaker));
}

std::vector<int> rowStarts(const std::vector<RowBreaker::Row> &rows)
{
    std::vector<int> starts;
    starts.reserve(rows.size());
    int start = 0;
    for (const RowBreaker::Row &row : rows) {
        // Lengths 5, 3, 4 give starts 0, 5, 8; the last length is not needed.
        starts.push_back(start);
        start += row.length;
    }
    return starts;
}

namespace {

// A run of the file's own paragraphs, counted from its bytes: ordinary
// paragraphs are never decoded, long ones are broken from their text.
RowJobResult countBytes(const RowJob &job, RowBreaker &breaker, RowJobResult result)
{
    const char *const data = job.bytes.constData();
    std::vector<RowBreaker::Row> rows;
    qsizetype at = job.from;
    for (qsizetype p = 0; p < job.paragraphs; ++p) {
        qsizetype end = at;
        while (end < job.to && data[end] != '\r' && data[end] != '\n')
            ++end;
        const QByteArrayView paragraph(data + at, end - at);
        result.longest = std::max(result.longest, paragraph.size());
        if (paragraph.size() >= job.longParagraph) {
            breaker.breakRows(paragraph, rows);
            // The 0 keeps rows[p] in step with paragraph p.
            result.rows.push_back(0);
            result.longStarts.emplace_back(p, rowStarts(rows));
        } else {
            result.rows.push_back(breaker.countRows(paragraph));
        }
        // A line end is CR LF, a lone CR or a lone LF.
        at = end + (end + 1 < job.to && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
    }
    return result;
}

} // namespace

RowJobResult countJob(const RowJob &job, RowBreaker &breaker)
{
    RowJobResult result;
    result.generation = job.generation;
    result.id = job.id;
    result.rows.reserve(size_t(job.paragraphs));
    // Null, not empty, decides: a non-null array of no bytes is still counted as bytes.
    if (!job.bytes.isNull())
        return countBytes(job, breaker, std::move(result));
    const QStringView text(job.text);
    std::vector<RowBreaker::Row> rows;
    qsizetype at = 0;
    for (qsizetype p = 0; p < job.paragraphs; ++p) {
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        const QStringView paragraph = text.sliced(at, end - at);
        result.longest = std::max(result.longest, paragraph.size());
        if (paragraph.size() >= job.longParagraph) {
            breaker.breakRows(paragraph, rows);
            result.rows.push_back(0);
            result.longStarts.emplace_back(p, rowStarts(rows));
        } else {
            result.rows.push_back(breaker.countRows(paragraph));
        }
        // Past the last paragraph this is text.size() + 1, where sliced() would be out of range,
        // so job.paragraphs must not exceed the line feeds plus one.
        at = end + 1;
    }
    return result;
}

} // namespace velmorath
