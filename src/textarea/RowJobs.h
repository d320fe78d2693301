#pragma once

#include "textarea/RowBreaker.h"

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>
#include <memory>
#include <vector>

namespace velmorath {

// A run of paragraphs counted on another thread. It holds its text itself,
// never the store: the file's bytes as read (shared, never changed) or a
// copy made on the main thread.
struct RowJob {
    quint64 generation = 0;
    quint64 id = 0;
    qsizetype first = 0; // paragraph
    qsizetype paragraphs = 0;
    // Windows-1252 bytes [from, to) of `bytes`, or `text` when bytes is null.
    QByteArray bytes;
    qsizetype from = 0;
    qsizetype to = 0;
    QString text;
    int longParagraph = 0;
};

struct RowJobResult {
    quint64 generation = 0;
    quint64 id = 0;
    // Rows of each paragraph; 0 for a long one, whose starts follow.
    std::vector<int> rows;
    std::vector<std::pair<qsizetype, std::vector<int>>> longStarts; // index in the job
    qsizetype longest = 0; // characters of its longest paragraph
};

// Row breakers of one font and width for the threads: each job takes one
// for its run (a breaker caches advances and is not thread-safe).
class BreakerPool {
public:
    BreakerPool(const QFont &font, qreal width, int ready);
    std::unique_ptr<RowBreaker> take();
    void give(std::unique_ptr<RowBreaker> breaker);
    // Of all the breakers made, none having broken more than `longest`.
    qsizetype memoryBytes(qsizetype longest) const;

private:
    QFont font_;
    qreal width_;
    mutable QMutex mutex_;
    std::vector<std::unique_ptr<RowBreaker>> free_;
    int made_ = 0;
};

// What a row breaker holds: the advances of the Basic Multilingual Plane (two
// 32-bit numbers a code) and a byte per character of the longest paragraph
// it broke.
qsizetype breakerBytes(qsizetype longest);

// The bytes a job takes while it waits: its copy of the text, its counts
// (the file's bytes are the store's); and while it runs, its text decoded.
qsizetype jobBytes(const RowJob &job);
qsizetype decodedBytes(const RowJob &job);

// Runs the calling thread below the window's threads. QThread's priorities
// change nothing under Linux's default scheduling, its niceness does; a
// thread made nicer stays so.
void lowerThreadPriority(QThread::Priority priority);

// Where each row starts, from their lengths.
std::vector<int> rowStarts(const std::vector<RowBreaker::Row> &rows);

// Counts a job's paragraphs: what a thread of the pool runs.
RowJobResult countJob(const RowJob &job, RowBreaker &breaker);

} // namespace velmorath
