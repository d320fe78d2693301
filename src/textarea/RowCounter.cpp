#include "textarea/RowCounter.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <climits>

namespace velmorath {

namespace {

// Characters read around a run of rows of a long paragraph: break
// opportunities depend on the text next to them.
constexpr int Context = 256;
// Characters first read when an edit re-breaks the rows of a long paragraph.
constexpr int FirstWindow = 4096;
// Inserted characters from which the new paragraphs between the first and
// the last are left to the background.
constexpr qsizetype LongInsert = 1 << 18;

} // namespace

RowCounter::RowCounter(TextStore &store, QObject *parent)
    : QObject(parent), store_(store), breaker_(std::make_unique<RowBreaker>(QFont(), 100)),
      live_(std::make_shared<std::atomic<quint64>>(0)), pool_(std::make_unique<QThreadPool>()),
      threads_(std::max(1, QThread::idealThreadCount()))
{
    pool_->setMaxThreadCount(threads_);
    pool_->setThreadPriority(priority_);
    counts_.reset(store_.paragraphCount());
    store_.addObserver(this);
    // Counts that arrive together are told once.
    notify_.setSingleShot(true);
    notify_.setInterval(20);
    connect(&notify_, &QTimer::timeout, this, &RowCounter::reportChanged);
}

RowCounter::~RowCounter()
{
    store_.removeObserver(this);
    live_->store(0);
    pool_->clear();
    pool_->waitForDone();
}

void RowCounter::setLayout(const QFont &font, qreal width)
{
    // Resizes that keep the width change nothing.
    if (laidOut_ && font == font_ && width == width_)
        return;
    font_ = font;
    width_ = width;
    const double perRowBefore = charsPerRow_;
    charsPerRow_ = charsPerRow(font, width);
    restart();
    breaker_ = std::make_unique<RowBreaker>(font, width);
    longestBroken_ = 0;
    breakers_ = std::make_shared<BreakerPool>(font, width, threads_);
    poolLongest_ = 0;
    // The old counts stay as estimates: the total keeps still while the
    // paragraphs are counted again (a scroll bar that came and went with it
    // would change the width again).
    if (laidOut_) {
        counts_.rescale(perRowBefore / charsPerRow_);
    } else {
        counts_.reset(store_.paragraphCount());
        estimateAll();
    }
    laidOut_ = true;
    emit rowsChanged();
    kick();
}

const RowBreaker &RowCounter::breaker() const
{
    return *breaker_;
}

void RowCounter::reset()
{
    focus_ = 0;
    restart();
    counts_.reset(store_.paragraphCount());
    if (laidOut_)
        estimateAll();
    emit rowsChanged();
    kick();
}

void RowCounter::setLongParagraph(int characters)
{
    // A short paragraph's count must fit two bytes: it has fewer rows than
    // characters.
    longParagraph_ = std::clamp(characters, 1, 0xFFFE);
    reset();
}

void RowCounter::setThreads(int threads)
{
    threads_ = std::max(1, threads);
    pool_->setMaxThreadCount(threads_);
}

void RowCounter::setThreadPriority(QThread::Priority priority)
{
    priority_ = priority;
    pool_->setThreadPriority(priority);
}

qsizetype RowCounter::totalRows() const
{
    return counts_.totalRows();
}

bool RowCounter::allCounted() const
{
    return counts_.uncounted() == 0;
}

bool RowCounter::isCounted(qsizetype paragraph) const
{
    return counts_.isCounted(paragraph);
}

bool RowCounter::countedThrough(qsizetype paragraph) const
{
    const qsizetype first = counts_.firstUncounted(0);
    return first < 0 || first > paragraph;
}

qsizetype RowCounter::firstRowOf(qsizetype paragraph) const
{
    return counts_.firstRowOf(paragraph);
}

RowCounter::RowAt RowCounter::paragraphAtRow(qsizetype row) const
{
    qsizetype first = 0;
    const qsizetype paragraph = counts_.paragraphAtRow(row, &first);
    const qsizetype inside = std::clamp<qsizetype>(row - first, 0, counts_.rowsOf(paragraph) - 1);
    return {paragraph, int(inside)};
}

int RowCounter::rowsOf(qsizetype paragraph)
{
    if (!counts_.isCounted(paragraph))
        countParagraph(paragraph);
    return counts_.rowsOf(paragraph);
}

void RowCounter::countNow(qsizetype first, qsizetype last)
{
    if (countRange(first, last)) {
        emit rowsChanged();
        kick();
    }
}

bool RowCounter::countRange(qsizetype first, qsizetype last)
{
    last = std::min(last, counts_.paragraphs() - 1);
    bool counted = false;
    for (qsizetype p = counts_.firstUncounted(std::max<qsizetype>(0, first)); p >= 0 && p <= last;
         p = counts_.firstUncounted(p + 1)) {
        countParagraph(p);
        counted = true;
    }
    return counted;
}

QString RowCounter::paragraphText(qsizetype paragraph, qsizetype from, qsizetype count) const
{
    const qsizetype length = store_.paragraphLength(paragraph);
    from = std::clamp<qsizetype>(from, 0, length);
    if (count < 0 || from + count > length)
        count = length - from;
    longestBroken_ = std::max(longestBroken_, count);
    return store_.text(store_.paragraphStart(paragraph) + from, count);
}

void RowCounter::countParagraph(qsizetype paragraph)
{
    countText(paragraph, paragraphText(paragraph));
}

void RowCounter::countText(qsizetype paragraph, QStringView text)
{
    if (text.size() >= longParagraph_) {
        std::vector<RowBreaker::Row> rows;
        breaker_->breakRows(text, rows);
        counts_.setLong(paragraph, rowStarts(rows));
    } else {
        counts_.set(paragraph, breaker_->countRows(text));
    }
}

// ---- rows of one paragraph -------------------------------------------------

std::vector<RowCounter::Row> RowCounter::rows(qsizetype paragraph, int first, int end)
{
    const int count = rowsOf(paragraph);
    first = std::clamp(first, 0, count);
    end = std::clamp(end, first, count);
    std::vector<Row> out;
    if (first == end)
        return out;
    std::vector<RowBreaker::Row> shapes;
    const std::vector<int> *starts = counts_.longStarts(paragraph);
    if (!starts) {
        breaker_->breakRows(paragraphText(paragraph), shapes);
        int start = 0;
        for (int row = 0; row < end && row < int(shapes.size()); ++row) {
            if (row >= first)
                out.push_back({start, shapes[size_t(row)]});
            start += shapes[size_t(row)].length;
        }
        return out;
    }
    const int length = int(store_.paragraphLength(paragraph));
    auto startOf = [&](int row) {
        return row < int(starts->size()) ? (*starts)[size_t(row)] : length;
    };
    const int from = startOf(first);
    const int to = startOf(end);
    const int begin = std::max(0, from - Context);
    const int stop = std::min(length, to + Context);
    const QString text = paragraphText(paragraph, begin, stop - begin);
    breaker_->breakRowsFrom(text, from - begin, to - begin, stop == length, shapes);
    for (int row = first; row < end; ++row) {
        const int start = startOf(row);
        const int size = startOf(row + 1) - start;
        const size_t i = size_t(row - first);
        // Rows are found again the way they were counted; should they
        // differ, the kept starts rule.
        RowBreaker::Row shape{size, INT_MAX, false};
        if (i < shapes.size() && shapes[i].length == size)
            shape = shapes[i];
        out.push_back({start, shape});
    }
    return out;
}

int RowCounter::rowOfOffset(qsizetype paragraph, int offset)
{
    rowsOf(paragraph);
    if (const std::vector<int> *starts = counts_.longStarts(paragraph)) {
        const auto after = std::upper_bound(starts->begin(), starts->end(), offset);
        return int(std::max<std::ptrdiff_t>(0, after - starts->begin() - 1));
    }
    std::vector<RowBreaker::Row> shapes;
    breaker_->breakRows(paragraphText(paragraph), shapes);
    int start = 0;
    for (size_t row = 0; row + 1 < shapes.size(); ++row) {
        start += shapes[row].length;
        if (offset < start)
            return int(row);
    }
    return int(shapes.size()) - 1;
}

// ---- following the store's edits -------------------------------------------

std::vector<int> RowCounter::oldStarts(qsizetype paragraph) const
{
    const std::vector<int> *starts = counts_.longStarts(paragraph);
    return starts ? *starts : std::vector<int>{};
}

// Row starts at or after `from`, moved by `by`.
std::vector<int> RowCounter::movedStarts(const std::vector<int> &starts, int from, int by)
{
    std::vector<int> moved;
    for (auto at = std::lower_bound(starts.begin(), starts.end(), from); at != starts.end(); ++at)
        moved.push_back(*at + by);
    return moved;
}

void RowCounter::aboutToRemove(qsizetype from, qsizetype count)
{
    Removal removal;
    removal.first = store_.paragraphAt(from);
    removal.last = store_.paragraphAt(from + count);
    removal.firstOffset = int(from - store_.paragraphStart(removal.first));
    removal.lastOffset = int(from + count - store_.paragraphStart(removal.last));
    removal.firstStarts = oldStarts(removal.first);
    if (removal.last != removal.first)
        removal.lastStarts = oldStarts(removal.last);
    removal_ = std::move(removal);
}

// The edit as aboutToRemove saw it: the positions are gone now.
void RowCounter::removed(qsizetype, qsizetype)
{
    Removal removal = std::move(removal_);
    const qsizetype joined = removal.last - removal.first;
    edited(removal.first, joined, 0);
    counts_.remove(removal.first + 1, joined);
    const std::vector<int> &tail =
        removal.last == removal.first ? removal.firstStarts : removal.lastStarts;
    Edit edit;
    edit.paragraph = removal.first;
    edit.resume = movedStarts(tail, removal.lastOffset, removal.firstOffset - removal.lastOffset);
    edit.head = std::move(removal.firstStarts);
    edit.at = removal.firstOffset;
    edit.changedEnd = removal.firstOffset;
    recount(edit);
    emit rowsChanged();
    kick();
}

void RowCounter::inserted(qsizetype from, qsizetype count)
{
    const qsizetype first = store_.paragraphAt(from);
    const qsizetype last = store_.paragraphAt(from + count);
    // A load's piece without a line end that lengthens a counted paragraph
    // (one line across pieces, on screen) is counted on from where it was,
    // as typing there would be: counted anew it would be broken whole.
    if (loadInsert_ && (last != first || !counts_.isCounted(first))) {
        insertedByLoad(first, last);
        return;
    }
    const int offset = int(from - store_.paragraphStart(first));
    const int endOffset = int(from + count - store_.paragraphStart(last));
    std::vector<int> old = oldStarts(first);
    edited(first, 0, last - first);
    counts_.insert(first + 1, last - first);
    Edit edit;
    edit.paragraph = first;
    edit.at = offset;
    if (last == first) {
        edit.resume = movedStarts(old, offset, int(count));
        edit.changedEnd = endOffset;
        edit.head = std::move(old);
        recount(edit);
    } else {
        edit.changedEnd = INT_MAX;
        edit.head = old;
        recount(edit);
        // The paragraphs of a long paste are new, not edited: counted in the
        // background as after a load.
        if (count >= LongInsert) {
            allReported_ = false;
            estimateRange(first + 1, last - 1);
        } else {
            countRange(first + 1, last - 1);
        }
        Edit tail;
        tail.paragraph = last;
        tail.resume = movedStarts(old, offset, endOffset - offset);
        tail.changedEnd = endOffset;
        recount(tail);
    }
    // A load's piece is told by the loader, which places the scroll bar.
    if (!loadInsert_)
        emit rowsChanged();
    kick();
}

void RowCounter::insertedByLoad(qsizetype first, qsizetype last)
{
    edited(first, 0, last - first);
    counts_.insert(first + 1, last - first);
    // The paragraph the text joins is counted again too.
    counts_.forget(first);
    allReported_ = false;
    estimateRange(first, last);
    // Not told as rowsChanged: the rows above the text's old end are as
    // they were, and the loader places the scroll bar itself.
    kick();
}

// Counts an edited paragraph: a long one from the row above the edit on,
// until its rows start where old rows, moved with the text, started.
void RowCounter::recount(const Edit &edit)
{
    const int length = int(store_.paragraphLength(edit.paragraph));
    if (length < longParagraph_) {
        countParagraph(edit.paragraph);
        return;
    }
    counts_.setLong(edit.paragraph, rebreak(edit, length));
}

std::vector<int> RowCounter::rebreak(const Edit &edit, int length)
{
    const std::vector<int> &head = edit.head;
    const auto above = std::upper_bound(head.begin(), head.end(), edit.at) - head.begin() - 2;
    const size_t kept = size_t(std::max<std::ptrdiff_t>(0, above));
    std::vector<int> starts(head.begin(), head.begin() + qsizetype(std::min(kept, head.size())));
    int start = starts.empty() ? 0 : head[kept];
    if (start > length)
        start = 0, starts.clear();
    const std::vector<int> &resume = edit.resume;
    std::vector<RowBreaker::Row> rows;
    for (int window = FirstWindow;;) {
        const int begin = std::max(0, start - Context);
        const int end = int(std::min<qint64>(length, qint64(start) + window));
        const bool last = end == length;
        const QString text = paragraphText(edit.paragraph, begin, end - begin);
        rows.clear();
        breaker_->breakRowsFrom(text, start - begin, last ? end - begin : end - begin - Context,
                                last, rows);
        // The last row may end differently once more text is read.
        if (!last && !rows.empty())
            rows.pop_back();
        if (rows.empty()) {
            window *= 2;
            continue;
        }
        for (const RowBreaker::Row &row : rows) {
            if (qint64(start) >= qint64(edit.changedEnd) + Context) {
                const auto same = std::lower_bound(resume.begin(), resume.end(), start);
                if (same != resume.end() && *same == start) {
                    starts.insert(starts.end(), same, resume.end());
                    return starts;
                }
            }
            starts.push_back(start);
            start += row.length;
        }
        if (last)
            return starts;
    }
}

qsizetype RowCounter::memoryBytes() const
{
    // The oldest jobs are those running.
    qsizetype jobs = 0;
    for (size_t i = 0; i < pending_.size(); ++i)
        jobs += pending_[i].bytes + (i < size_t(threads_) ? pending_[i].decoded : 0);
    const qsizetype pool = breakers_ ? breakers_->memoryBytes(poolLongest_) : 0;
    return qsizetype(sizeof *this) + counts_.memoryBytes() + breakerBytes(longestBroken_) + pool +
           jobs;
}

} // namespace velmorath
