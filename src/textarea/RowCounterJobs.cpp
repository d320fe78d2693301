// The row counter's counting in the background: runs of paragraphs handed
// to a thread pool with their text, their counts taken back on the main
// thread where the paragraphs are now.
#include "textarea/RowCounter.h"

#include <QThreadPool>
#include <algorithm>

namespace velmorath {

namespace {

// The file's bytes a job counts: a few milliseconds of a thread's work, and
// a few of the main thread's to take its counts in.
constexpr qsizetype JobBytes = 1 << 20;
// Characters copied for a job where the text is not the file's own bytes.
constexpr qsizetype JobChars = 1 << 19;

} // namespace

// Drops what is being counted: its counts are for another layout or text.
void RowCounter::restart()
{
    ++generation_;
    live_->store(generation_);
    pool_->clear();
    pending_.clear();
    scanFrom_ = 0;
    allReported_ = false;
    notify_.stop();
}

// Schedules once from the event loop, whatever asked for it meanwhile.
void RowCounter::kick()
{
    if (kicked_)
        return;
    kicked_ = true;
    QMetaObject::invokeMethod(
        this, [this] { schedule(); }, Qt::QueuedConnection);
}

void RowCounter::schedule()
{
    kicked_ = false;
    if (!laidOut_)
        return;
    // A job queued for each thread beyond the running ones keeps them busy.
    while (qsizetype(pending_.size()) < 2 * threads_ && startJob()) {
    }
    if (counts_.uncounted() == 0 && !allReported_) {
        allReported_ = true;
        if (notify_.isActive())
            reportChanged();
        emit countingDone();
    }
}

// The first paragraph from `from` on that is neither counted nor being
// counted; `limit` gets where the next job being counted starts.
qsizetype RowCounter::nextToCount(qsizetype from, qsizetype *limit) const
{
    qsizetype paragraph = counts_.firstUncounted(from);
    for (bool moved = true; paragraph >= 0 && moved;) {
        moved = false;
        for (const Pending &job : pending_) {
            if (!job.dropped && paragraph >= job.first && paragraph < job.first + job.paragraphs) {
                paragraph = counts_.firstUncounted(job.first + job.paragraphs);
                moved = true;
                break;
            }
        }
    }
    *limit = counts_.paragraphs();
    for (const Pending &job : pending_) {
        if (!job.dropped && job.first > paragraph)
            *limit = std::min(*limit, job.first);
    }
    return paragraph;
}

bool RowCounter::startJob()
{
    qsizetype limit = 0;
    qsizetype paragraph = nextToCount(scanFrom_, &limit);
    if (paragraph < 0 && scanFrom_ > 0) {
        scanFrom_ = 0;
        paragraph = nextToCount(0, &limit);
    }
    if (paragraph < 0)
        return false;
    RowJob job = makeJob(paragraph, limit);
    pending_.push_back({job.id, job.first, job.paragraphs, false});
    scanFrom_ = job.first + job.paragraphs;
    pool_->start([this, job = std::move(job), breakers = breakers_, live = live_] {
        if (live->load() != job.generation)
            return;
        std::unique_ptr<RowBreaker> breaker = breakers->take();
        const RowJobResult result = countJob(job, *breaker);
        breakers->give(std::move(breaker));
        QMetaObject::invokeMethod(
            this, [this, result] { arrived(result); }, Qt::QueuedConnection);
    });
    return true;
}

// Paragraphs from `paragraph` on, before `limit`: the file's bytes where
// they lie in one piece of it, else a copy of their text.
RowJob RowCounter::makeJob(qsizetype paragraph, qsizetype limit)
{
    RowJob job;
    job.generation = generation_;
    job.id = ++nextId_;
    job.first = paragraph;
    job.longParagraph = longParagraph_;
    const qsizetype most = std::max<qsizetype>(1, limit - paragraph);
    if (const auto run = store_.fileRun(paragraph, most, JobBytes)) {
        job.bytes = run->bytes;
        job.from = run->from;
        job.to = run->to;
        job.paragraphs = run->paragraphs;
        return job;
    }
    const qsizetype start = store_.paragraphStart(paragraph);
    const qsizetype count = std::min(JobChars, store_.length() - start);
    job.text = store_.text(start, count);
    const qsizetype lineEnds = job.text.count(u'\n');
    if (start + count == store_.length())
        job.paragraphs = std::min(lineEnds + 1, most);
    else if (lineEnds > 0)
        job.paragraphs = std::min(lineEnds, most);
    else {
        // One paragraph longer than a job's text: read whole.
        job.text = store_.text(start, store_.paragraphLength(paragraph));
        job.paragraphs = 1;
    }
    return job;
}

void RowCounter::arrived(const RowJobResult &result)
{
    if (result.generation != generation_)
        return;
    const auto found = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const Pending &job) { return job.id == result.id; });
    if (found == pending_.end())
        return;
    const Pending job = *found;
    pending_.erase(found);
    if (!job.dropped) {
        counts_.fill(job.first, result.rows);
        for (const auto &[index, starts] : result.longStarts) {
            if (!counts_.isCounted(job.first + index))
                counts_.setLong(job.first + index, starts);
        }
        changed();
    }
    schedule();
}

// Paragraphs [first, first + removed] became [first, first + added]: jobs
// after them move, jobs over them are dropped and counted again later.
void RowCounter::edited(qsizetype first, qsizetype removedParagraphs, qsizetype addedParagraphs)
{
    const qsizetype shift = addedParagraphs - removedParagraphs;
    const qsizetype after = first + removedParagraphs;
    for (Pending &job : pending_) {
        if (job.dropped || job.first + job.paragraphs <= first)
            continue;
        if (job.first > after) {
            job.first += shift;
            continue;
        }
        job.dropped = true;
        scanFrom_ = std::min(scanFrom_, job.first);
    }
    if (scanFrom_ > after)
        scanFrom_ += shift;
    else if (scanFrom_ > first)
        scanFrom_ = first;
}

void RowCounter::changed()
{
    if (!notify_.isActive())
        notify_.start();
}

void RowCounter::reportChanged()
{
    notify_.stop();
    emit rowsChanged();
}

} // namespace velmorath
