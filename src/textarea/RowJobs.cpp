#include "textarea/RowJobs.h"

#include "document/TextStoreBytes.h"

#include <QMutexLocker>
#include <algorithm>
#include <cstdint>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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
        ++made_;
    }
    return std::make_unique<RowBreaker>(font_, width_);
}

qsizetype BreakerPool::memoryBytes(qsizetype longest) const
{
    QMutexLocker lock(&mutex_);
    return made_ * breakerBytes(longest);
}

qsizetype breakerBytes(qsizetype longest)
{
    return qsizetype(sizeof(RowBreaker)) + 0x10000 * 2 * qsizetype(sizeof(std::int32_t)) + longest +
           1;
}

qsizetype jobBytes(const RowJob &job)
{
    return job.text.capacity() * qsizetype(sizeof(QChar)) + job.paragraphs * qsizetype(sizeof(int));
}

qsizetype decodedBytes(const RowJob &job)
{
    return job.bytes.isNull() ? 0 : (job.to - job.from) * qsizetype(sizeof(QChar));
}

void lowerThreadPriority(QThread::Priority priority)
{
#ifdef Q_OS_LINUX
    // Nicer than the process by 5 for each step below normal; the idle
    // priority's scheduling class is Qt's own.
    const int by = std::clamp((QThread::NormalPriority - int(priority)) * 5, 0, 19);
    thread_local int lowered = 0;
    if (by <= lowered)
        return;
    const id_t thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    // Should it fail the thread counts at the window's priority: slower
    // typing, never a wrong count.
    if (errno == 0 && setpriority(PRIO_PROCESS, thread, std::min(19, now + by - lowered)) == 0)
        lowered = by;
#else
    Q_UNUSED(priority);
#endif
}

void BreakerPool::give(std::unique_ptr<RowBreaker> breaker)
{
    QMutexLocker lock(&mutex_);
    free_.push_back(std::move(breaker));
}

std::vector<int> rowStarts(const std::vector<RowBreaker::Row> &rows)
{
    std::vector<int> starts;
    starts.reserve(rows.size());
    int start = 0;
    for (const RowBreaker::Row &row : rows) {
        starts.push_back(start);
        start += row.length;
    }
    return starts;
}

RowJobResult countJob(const RowJob &job, RowBreaker &breaker)
{
    RowJobResult result;
    result.generation = job.generation;
    result.id = job.id;
    QString decoded;
    if (!job.bytes.isNull()) {
        decoded.reserve(job.to - job.from);
        TextStoreBytes::decode(job.bytes, job.from, job.to, decoded);
    }
    const QStringView text = job.bytes.isNull() ? QStringView(job.text) : QStringView(decoded);
    result.rows.reserve(size_t(job.paragraphs));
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
        at = end + 1;
    }
    return result;
}

} // namespace velmorath
