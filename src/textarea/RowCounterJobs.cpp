// The row counter's counting in the background: runs of paragraphs handed
// to a thread pool with their text, their counts taken back on the main
// thread where the paragraphs are now. Jobs go from the focus paragraph on,
// then up from it to the first paragraph, then on to the last, then over
// whatever edits left behind.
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
// Characters a job going up reaches back: most of a job's bytes (line ends
// take a byte or two more each), or the whole of a copy.
constexpr qsizetype UpChars = std::max(JobBytes * 7 / 8, JobChars);

} // namespace

// Drops what is being counted: its counts are for another layout or text.
void RowCounter::restart()
{
    ++generation_;
    live_->store(generation_);
    pool_->clear();
    pending_.clear();
    allReported_ = false;
    notify_.stop();
    startWalk();
}

// Counting starts over from the focus.
void RowCounter::startWalk()
{
    focusStarted_ = false;
    upFrom_ = focus_;
    scanFrom_ = focus_;
}

void RowCounter::setFocusParagraph(qsizetype paragraph)
{
    paragraph = std::clamp<qsizetype>(paragraph, 0, counts_.paragraphs() - 1);
    if (paragraph == focus_)
        return;
    focus_ = paragraph;
    startWalk();
    kick();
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

void RowCounter::holdBackground(bool held)
{
    held_ = held;
    if (!held)
        kick();
}

void RowCounter::schedule()
{
    kicked_ = false;
    if (!laidOut_ || held_)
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

const RowCounter::Pending *RowCounter::pendingAt(qsizetype paragraph) const
{
    for (const Pending &job : pending_) {
        if (!job.dropped && paragraph >= job.first && paragraph < job.first + job.paragraphs)
            return &job;
    }
    return nullptr;
}

// The first paragraph of a job that ends at the last paragraph above
// upFrom_ neither counted nor being counted, and starts about a job's text
// before it; -1 when there is none.
qsizetype RowCounter::nextAbove(qsizetype *limit)
{
    for (;;) {
        const qsizetype last = counts_.lastUncounted(upFrom_);
        if (last < 0) {
            upFrom_ = 0;
            return -1;
        }
        if (const Pending *job = pendingAt(last)) {
            upFrom_ = job->first;
            continue;
        }
        const qsizetype end = store_.paragraphStart(last) + store_.paragraphLength(last);
        const qsizetype from = store_.paragraphAt(std::max<qsizetype>(0, end - UpChars));
        // `last` is neither counted nor being counted: the job starts at it
        // or above.
        const qsizetype first = nextToCount(from, limit);
        *limit = std::min(*limit, last + 1);
        return first;
    }
}

bool RowCounter::startJob()
{
    qsizetype limit = 0;
    qsizetype paragraph = -1;
    bool down = true;
    if (!focusStarted_) {
        focusStarted_ = true;
        paragraph = nextToCount(focus_, &limit);
    }
    if (paragraph < 0 && upFrom_ > 0) {
        paragraph = nextAbove(&limit);
        down = paragraph < 0;
    }
    if (paragraph < 0)
        paragraph = nextToCount(scanFrom_, &limit);
    if (paragraph < 0 && scanFrom_ > 0) {
        scanFrom_ = 0;
        paragraph = nextToCount(0, &limit);
    }
    if (paragraph < 0)
        return false;
    RowJob job = makeJob(paragraph, limit);
    pending_.push_back(
        {job.id, job.first, job.paragraphs, false, jobBytes(job), decodedBytes(job)});
    if (down)
        scanFrom_ = job.first + job.paragraphs;
    runJob(std::move(job));
    return true;
}

void RowCounter::runJob(RowJob job)
{
    const QThread::Priority priority = priority_;
    pool_->start([this, job = std::move(job), breakers = breakers_, live = live_, priority] {
        if (live->load() != job.generation)
            return;
        lowerThreadPriority(priority);
        std::unique_ptr<RowBreaker> breaker = breakers->take();
        const RowJobResult result = countJob(job, *breaker);
        breakers->give(std::move(breaker));
        QMetaObject::invokeMethod(
            this, [this, result] { arrived(result); }, Qt::QueuedConnection);
    });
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
    poolLongest_ = std::max(poolLongest_, result.longest);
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
    const auto follow = [&](qsizetype &paragraph) {
        if (paragraph > after)
            paragraph += shift;
        else if (paragraph > first)
            paragraph = first;
    };
    follow(scanFrom_);
    follow(focus_);
    follow(upFrom_);
    // What the edit dropped above the focus is found again going up.
    if (first < focus_)
        upFrom_ = focus_;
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
