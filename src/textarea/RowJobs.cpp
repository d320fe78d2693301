#include "textarea/RowJobs.h"

#include "document/TextStoreBytes.h"

#include <QMutexLocker>

namespace velmorath {

BreakerPool::BreakerPool(const QFont &font, qreal width, int ready) : font_(font), width_(width)
{
    for (int i = 0; i < ready; ++i)
        free_.push_back(std::make_unique<RowBreaker>(font_, width_));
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
    }
    return std::make_unique<RowBreaker>(font_, width_);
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
