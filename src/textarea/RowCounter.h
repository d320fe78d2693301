#pragma once

#include "textarea/RowBreaker.h"
#include "textarea/RowCounts.h"
#include "textarea/RowJobs.h"
#include "textarea/TextStore.h"

#include <QFont>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <vector>

class QThreadPool;

namespace velmorath {

// The display rows of a TextStore's paragraphs at one font and one row
// width, as RowBreaker breaks them: how many each paragraph has, the row
// a paragraph starts at and the paragraph a row is in, all in O(log n) or
// better. Counting what nobody looks at yet runs on other threads, below the
// window's priority, in pieces and never holds the window up: first where
// the view is (the focus paragraph) and above it, then the rest. A paragraph
// not yet counted counts as many rows as estimated until its count arrives
// (rowsChanged): its count at the previous layout, scaled to the new one, or
// after a load or a long paste its share of the text at the characters a
// row holds on average. What the screen, the caret or a test asks for is
// counted at once.
//
// It follows the store's edits by itself (TextStore's observer): edited
// paragraphs are counted again at once, a long one only from the edited row
// until its rows fall in with the old ones again.
class RowCounter : public QObject, private TextStore::Observer {
    Q_OBJECT
public:
    explicit RowCounter(TextStore &store, QObject *parent = nullptr);
    ~RowCounter() override;

    // The font and the row width (the area's width less its margins) rows
    // are broken at. A change counts everything again, in the background;
    // meanwhile each paragraph keeps its rows scaled by the characters a row
    // held before over those it holds now, so the total barely moves.
    void setLayout(const QFont &font, qreal width);
    const RowBreaker &breaker() const;

    // After the store's whole text was replaced (a load): nothing counted,
    // rows estimated from the text's length; counting starts at the first
    // paragraph (the focus goes back to it).
    void reset();

    // Where the view is (its top paragraph): background counting goes on
    // from there (a job's worth: the view and below), then above it up to
    // the first paragraph (so the focus's first row becomes exact), then
    // below it. The store's edits move it.
    void setFocusParagraph(qsizetype paragraph);
    qsizetype focusParagraph() const { return focus_; }

    qsizetype totalRows() const;
    // Whether every paragraph is counted: no estimate left.
    bool allCounted() const;
    // Whether the paragraph's rows are counted, not estimated.
    bool isCounted(qsizetype paragraph) const;
    // Whether the rows of paragraphs [0, paragraph] are all counted, so that
    // firstRowOf(paragraph + 1) is exact.
    bool countedThrough(qsizetype paragraph) const;

    qsizetype firstRowOf(qsizetype paragraph) const;
    struct RowAt {
        qsizetype paragraph = 0;
        int row = 0; // in the paragraph
    };
    // The row past the last is in the last paragraph's last row.
    RowAt paragraphAtRow(qsizetype row) const;
    // Counts the paragraph now if it is not counted yet.
    int rowsOf(qsizetype paragraph);

    struct Row {
        int start = 0; // offset of its first character in the paragraph
        RowBreaker::Row shape{};
    };
    // Rows [first, end) of a paragraph, counting it now if need be. A long
    // paragraph is broken only around those rows.
    std::vector<Row> rows(qsizetype paragraph, int first, int end);
    // The row holding an offset of a paragraph: a row start is in the row it
    // starts; the paragraph's length is in its last row.
    int rowOfOffset(qsizetype paragraph, int offset);

    // Text the store takes while this lives is new, as a load's: its
    // paragraphs, and the one it joins, are estimated and counted in the
    // background, never at once, and no rowsChanged is sent for it. Only a
    // piece without a line end that lengthens a counted paragraph is
    // counted on at once, from its old end.
    class LoadInsert {
    public:
        explicit LoadInsert(RowCounter &counter) : counter_(counter)
        {
            counter_.loadInsert_ = true;
        }
        ~LoadInsert() { counter_.loadInsert_ = false; }
        LoadInsert(const LoadInsert &) = delete;
        LoadInsert &operator=(const LoadInsert &) = delete;

    private:
        RowCounter &counter_;
    };

    // Holds background counting back (while a file is still read, so that
    // the reading has the cores); what is asked for is still counted at
    // once. Letting go goes on where it stopped.
    void holdBackground(bool held);

    // Counts paragraphs [first, last] now (what the screen is about to show).
    void countNow(qsizetype first, qsizetype last);

    // Paragraphs of at least this many characters keep their row starts and
    // are re-broken in part on an edit.
    static constexpr int DefaultLongParagraph = 1 << 15;
    void setLongParagraph(int characters);

    // The counts, the row breakers and the text of jobs in flight.
    qsizetype memoryBytes() const;

    // Threads that count in the background; by default one per core.
    void setThreads(int threads);
    // Their priority (low by default), for threads started from now on.
    void setThreadPriority(QThread::Priority priority);

signals:
    // totalRows() or a paragraph's first row changed by counts that arrived
    // or an edit; several arrivals are reported once.
    void rowsChanged();
    // Every paragraph is counted.
    void countingDone();

private:
    void aboutToRemove(qsizetype from, qsizetype count) override;
    void removed(qsizetype from, qsizetype count) override;
    void inserted(qsizetype from, qsizetype count) override;

    QString paragraphText(qsizetype paragraph, qsizetype from = 0, qsizetype count = -1) const;
    // Estimates (RowCounterEstimates.cpp).
    static double charsPerRow(const QFont &font, qreal width);
    qsizetype estimatedRows(qsizetype first, qsizetype count) const;
    void estimateAll();
    void estimateRange(qsizetype first, qsizetype last);
    void countParagraph(qsizetype paragraph);
    bool countRange(qsizetype first, qsizetype last);
    void countText(qsizetype paragraph, QStringView text);
    struct Edit {
        qsizetype paragraph = 0;
        std::vector<int> head; // row starts valid before `at`
        int at = 0;
        std::vector<int> resume; // old row starts moved to the new text
        int changedEnd = 0;
    };
    void recount(const Edit &edit);
    std::vector<int> rebreak(const Edit &edit, int length);
    std::vector<int> oldStarts(qsizetype paragraph) const;
    static std::vector<int> movedStarts(const std::vector<int> &starts, int from, int by);
    void edited(qsizetype first, qsizetype removedParagraphs, qsizetype addedParagraphs);
    void insertedByLoad(qsizetype first, qsizetype last);

    // Counting in the background (RowCounterJobs.cpp).
    struct Pending;
    void restart();
    void startWalk();
    void kick();
    void schedule();
    qsizetype nextToCount(qsizetype from, qsizetype *limit) const;
    qsizetype nextAbove(qsizetype *limit);
    const Pending *pendingAt(qsizetype paragraph) const;
    bool startJob();
    void runJob(RowJob job);
    RowJob makeJob(qsizetype paragraph, qsizetype limit);
    void arrived(const RowJobResult &result);
    void changed();
    void reportChanged();

    TextStore &store_;
    bool loadInsert_ = false;
    bool held_ = false;
    std::unique_ptr<RowBreaker> breaker_;
    bool laidOut_ = false;
    QFont font_;
    qreal width_ = -1;
    RowCounts counts_;
    int longParagraph_ = DefaultLongParagraph;
    double charsPerRow_ = 1;
    // The longest text the main thread's breaker broke, for memoryBytes.
    mutable qsizetype longestBroken_ = 0;
    // What a removal needs of the text it is about to lose.
    struct Removal {
        qsizetype first = 0;
        qsizetype last = 0;
        int firstOffset = 0;
        int lastOffset = 0;
        std::vector<int> firstStarts;
        std::vector<int> lastStarts;
    };
    Removal removal_;

    // Jobs handed to the threads, by their first paragraph (moved by edits
    // made since; a dropped one was overlapped by an edit).
    struct Pending {
        quint64 id = 0;
        qsizetype first = 0;
        qsizetype paragraphs = 0;
        bool dropped = false;
        qsizetype bytes = 0;   // its text copied and its counts
        qsizetype decoded = 0; // its text decoded while it runs
    };
    std::vector<Pending> pending_;
    quint64 generation_ = 0;
    quint64 nextId_ = 0;
    // The generation whose jobs are still wanted, as the threads see it.
    std::shared_ptr<std::atomic<quint64>> live_;
    std::shared_ptr<BreakerPool> breakers_;
    std::unique_ptr<QThreadPool> pool_;
    int threads_ = 2;
    QThread::Priority priority_ = QThread::LowPriority;
    qsizetype poolLongest_ = 0;
    // Where the view is; jobs go from it (the first), up from upFrom_ to the
    // first paragraph, then on from scanFrom_.
    qsizetype focus_ = 0;
    bool focusStarted_ = false;
    qsizetype upFrom_ = 0;
    qsizetype scanFrom_ = 0;
    bool kicked_ = false;
    bool allReported_ = true;
    QTimer notify_;
};

} // namespace velmorath
