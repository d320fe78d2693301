// The row counter on 50 MB: the time from a layout to every paragraph
// counted, on one thread and on two, at the window's priority and below it,
// beside decoding the same bytes; then its estimates, its queries and its
// counting from the view's paragraph on 200 MB and 50 MB.
//
// Run (needs an X server: the row widths are the main window's):
//   xvfb-run -a -s "-screen 0 1280x1024x24" nice build/bench/bench_rowcounter
//
// The widths are those of the text area's rows in the main window at the
// size it opens with and at 900 x 700, with the vertical scroll bar shown.
// Every case counts a fresh store in a fresh counter; medians of 3. "Stall"
// is the longest the main thread was away from its event loop while the
// counts came in: with two threads both cores are busy counting.
#include "BenchText.h"
#include "document/DocumentCodec.h"
#include "mainwindow/Editor.h"
#include "textarea/RichEdit.h"
#include "textarea/RowBreaker.h"
#include "textarea/RowCounter.h"
#include "textarea/TextStore.h"

#include "ProcessFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iterator>

using namespace velmorath;
using namespace velmorath::bench;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

struct Area {
    QFont font;
    qreal rowWidth = 0;
    int areaWidth = 0;
};

// The text area's font and row width in the main window of a size (none:
// the size it opens with).
Area areaOf(QSize size)
{
    TForm1 form;
    if (size.isValid())
        form.resize(size);
    form.showCentred();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    RichEdit *area = form.RichE;
    // Rows as a long text has them, beside the vertical bar.
    area->setPlainText(QString(1000, QLatin1Char('\n')));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return {area->font(), area->rowView().rowWidth(), area->width()};
}

// Processor time of the whole process, all its threads.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Figures {
    double ms = 0;
    double cpuMs = 0;
    double stallMs = 0;
    qint64 rows = 0;
    double counterMb = 0;
    double grownMb = 0;
};

Figures countAll(const QByteArray &bytes, const Area &area, int threads, QThread::Priority priority)
{
    TextStore store(bytes);
    const qint64 before = statusKb("VmRSS:");
    RowCounter counter(store);
    counter.setThreads(threads);
    counter.setThreadPriority(priority);
    QEventLoop loop;
    QObject::connect(&counter, &RowCounter::countingDone, &loop, &QEventLoop::quit);
    // A timer that should fire every millisecond: its longest gap is the
    // longest the main thread was busy.
    QElapsedTimer clock, beat;
    qint64 longest = 0;
    // The counter's memory at its most, jobs in flight.
    qsizetype most = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        most = std::max(most, counter.memoryBytes());
        longest = std::max(longest, beat.nsecsElapsed());
        beat.restart();
    });
    const double cpuBefore = cpuMs();
    clock.start();
    beat.start();
    ticker.start();
    counter.setLayout(area.font, area.rowWidth);
    loop.exec();
    Figures figures;
    figures.counterMb = double(most) / MB;
    figures.ms = clock.nsecsElapsed() / 1e6;
    figures.cpuMs = cpuMs() - cpuBefore;
    ticker.stop();
    figures.stallMs = longest / 1e6;
    figures.rows = counter.totalRows();
    figures.grownMb = (statusKb("VmRSS:") - before) / 1024.0;
    return figures;
}

// The baselines: the bytes decoded whole, and every line counted by one
// breaker on the main thread from that decoded text.
void baselines(const QByteArray &bytes, const Area &area, double &decodeMs, double &countMs)
{
    QList<double> decodes, counts;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        const QString text = DocumentCodec::decode(bytes);
        decodes << timer.nsecsElapsed() / 1e6;
        RowBreaker breaker(area.font, area.rowWidth);
        timer.restart();
        qint64 rows = 0;
        for (qsizetype at = 0; at <= text.size();) {
            qsizetype end = text.indexOf(u'\n', at);
            if (end < 0)
                end = text.size();
            rows += breaker.countRows(QStringView(text).sliced(at, end - at));
            at = end + 1;
        }
        counts << timer.nsecsElapsed() / 1e6;
    }
    decodeMs = median(decodes);
    countMs = median(counts);
}

// One paragraph of `size` bytes of words, as a file: the benchmark's words
// in their fixed cycle, or picked at random.
QByteArray oneParagraph(qint64 size, bool random)
{
    if (!random) {
        QByteArray line = generateText(size);
        line.replace("\r\n", " ");
        return line;
    }
    static const char *const words[] = {"ação",   "coração", "é",   "pão",  "avô",  "criança",
                                        "último", "órgão",   "céu", "maçã", "você", "três",
                                        "além",   "fóssil",  "de",  "o",    "uma",  "palavra"};
    QRandomGenerator generator(42);
    QString text;
    text.reserve(size + 16);
    while (text.size() < size) {
        text += QString::fromUtf8(words[generator.bounded(int(std::size(words)))]);
        text += u' ';
    }
    QByteArray bytes;
    DocumentCodec::encode(text, bytes);
    return bytes;
}

// Microseconds per edit made through the store with every row counted:
// a character typed and taken back, a paragraph split and joined again, in
// the middle of the text.
void editTable(const Area &area)
{
    std::printf("\nEdits in the middle with every row counted, us per edit (median of 5 rounds "
                "of 200):\n");
    std::printf("  %-42s %10s %10s\n", "text", "type + bs", "enter + bs");
    const QList<QPair<const char *, QByteArray>> texts{
        {"50 MB of 100-character lines", generateText(50 * MB)},
        {"one paragraph of 10 MB of random words", oneParagraph(10 * MB, true)},
        {"one paragraph of 10 MB of cycling words", oneParagraph(10 * MB, false)}};
    for (const auto &[name, bytes] : texts) {
        TextStore store(bytes);
        RowCounter counter(store);
        QEventLoop loop;
        QObject::connect(&counter, &RowCounter::countingDone, &loop, &QEventLoop::quit);
        counter.setLayout(area.font, area.rowWidth);
        loop.exec();
        const qsizetype middle = store.length() / 2;
        double figures[2] = {};
        for (int kind = 0; kind < 2; ++kind) {
            QList<double> rounds;
            for (int round = 0; round < 5; ++round) {
                QElapsedTimer timer;
                timer.start();
                for (int i = 0; i < 200; ++i) {
                    store.insert(middle, kind == 0 ? QStringLiteral("a") : QStringLiteral("\n"));
                    store.remove(middle, 1);
                }
                rounds << timer.nsecsElapsed() / 1e3 / 400;
            }
            figures[kind] = median(rounds);
        }
        std::printf("  %-42s %10.1f %10.1f\n", name, figures[0], figures[1]);
        std::fflush(stdout);
    }
}

// Waits for the counter's last count.
void waitDone(RowCounter &counter)
{
    QEventLoop loop;
    QObject::connect(&counter, &RowCounter::countingDone, &loop, &QEventLoop::quit);
    if (!counter.allCounted())
        loop.exec();
}

double msOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Nanoseconds per query at random paragraphs and rows.
void queryFigures(const RowCounter &counter, qsizetype paragraphs)
{
    QRandomGenerator random(1);
    constexpr int Queries = 200000;
    qint64 sink = 0;
    const double total = msOf([&] {
        for (int i = 0; i < Queries; ++i)
            sink += counter.totalRows();
    });
    const double first = msOf([&] {
        for (int i = 0; i < Queries; ++i)
            sink += counter.firstRowOf(random.bounded(paragraphs));
    });
    const qsizetype rows = counter.totalRows();
    const double at = msOf([&] {
        for (int i = 0; i < Queries; ++i)
            sink += counter.paragraphAtRow(random.bounded(rows)).paragraph;
    });
    std::printf("  %-44s %6.0f %6.0f %6.0f ns (%lld)\n",
                "queries: totalRows, firstRowOf, paragraphAtRow", total * 1e6 / Queries,
                first * 1e6 / Queries, at * 1e6 / Queries, sink % 10);
}

// Lines of 0 to 300 characters of the benchmark's words picked at random,
// CR LF after each.
QByteArray varied(qint64 size)
{
    static const char *const words[] = {"ação",   "coração", "é",   "pão",  "avô",        "criança",
                                        "último", "órgão",   "céu", "maçã", "você",       "três",
                                        "além",   "fóssil",  "de",  "o",    "informação", "a"};
    QRandomGenerator generator(7);
    QString text;
    text.reserve(size + 512);
    while (text.size() < size) {
        const qsizetype end = text.size() + generator.bounded(300);
        while (text.size() < end)
            text += QString::fromUtf8(words[generator.bounded(int(std::size(words)))]) + u' ';
        text += u'\n';
    }
    QByteArray bytes;
    DocumentCodec::encode(text, bytes);
    return bytes;
}

// What a load's estimate costs and how near it is, what a new width costs
// and how near its estimate is, and the queries.
void estimateTable(const char *name, const QByteArray &bytes, const Area &area)
{
    TextStore store(bytes);
    std::printf("\nEstimates on %s (%lld paragraphs), rows %.0f px:\n", name,
                qint64(store.paragraphCount()), area.rowWidth);
    RowCounter counter(store);
    const double layoutMs = msOf([&] { counter.setLayout(area.font, area.rowWidth); });
    const double resetMs = msOf([&] { counter.reset(); });
    const qsizetype loaded = counter.totalRows();
    waitDone(counter);
    const qsizetype exact = counter.totalRows();
    std::printf("  %-44s %9.1f ms\n", "first setLayout (estimated from lengths)", layoutMs);
    std::printf("  %-44s %9.1f ms, %lld rows, exactly %lld (%+.1f%%)\n",
                "reset (estimated from lengths)", resetMs, qint64(loaded), qint64(exact),
                100.0 * double(loaded - exact) / double(exact));
    queryFigures(counter, store.paragraphCount());
    for (const qreal width : {area.rowWidth - 16, area.rowWidth + 16, 2 * area.rowWidth}) {
        const double ms = msOf([&] { counter.setLayout(area.font, width); });
        const qsizetype estimated = counter.totalRows();
        waitDone(counter);
        const qsizetype counted = counter.totalRows();
        std::printf("  %-44s %9.1f ms, %lld rows, exactly %lld (%+.1f%%)\n",
                    qPrintable(QStringLiteral("setLayout to %1 px (old counts scaled)").arg(width)),
                    ms, qint64(estimated), qint64(counted),
                    100.0 * double(estimated - counted) / double(counted));
    }
    std::printf("  %-44s %9.2f MB\n", "counter memoryBytes, all counted",
                double(counter.memoryBytes()) / MB);
    std::fflush(stdout);
}

// From a layout of 50 MB until the 2000 paragraphs from the middle one on
// (the view and the pages below it) are counted, and until the middle one's
// first row is exact, with the view there and with the view at the top.
void focusTable(const QByteArray &bytes, const Area &area)
{
    std::printf("\nWith the view on the middle paragraph of 50 MB, ms from a layout until, "
                "2 threads, medians of 3:\n");
    std::printf("  %-32s %18s %18s\n", "counting from", "view counted", "its row exact");
    for (const bool focused : {false, true}) {
        QList<double> shown, exact;
        for (int round = 0; round < 3; ++round) {
            TextStore store(bytes);
            RowCounter counter(store);
            const qsizetype middle = store.paragraphCount() / 2;
            QElapsedTimer timer;
            timer.start();
            counter.setLayout(area.font, area.rowWidth);
            if (focused)
                counter.setFocusParagraph(middle);
            double shownMs = -1;
            QEventLoop loop;
            QObject::connect(&counter, &RowCounter::rowsChanged, &loop, [&] {
                bool all = true;
                for (qsizetype p = middle; p < middle + 2000 && all; ++p)
                    all = counter.isCounted(p);
                if (all && shownMs < 0)
                    shownMs = timer.nsecsElapsed() / 1e6;
                if (shownMs >= 0 && counter.countedThrough(middle - 1))
                    loop.quit();
            });
            loop.exec();
            shown << shownMs;
            exact << timer.nsecsElapsed() / 1e6;
        }
        std::printf("  %-32s %18.1f %18.1f\n",
                    focused ? "the view's paragraph" : "the first paragraph (as before)",
                    median(shown), median(exact));
    }
    std::fflush(stdout);
}

void run()
{
    const QByteArray bytes = generateText(50 * MB);
    std::printf("Counting the rows of 50 MB of 100-character lines (%lld paragraphs); "
                "medians of 3.\n",
                qint64(bytes.count('\n')) + 1);
    const QList<QPair<const char *, QSize>> windows{{"own window", QSize()},
                                                    {"900 x 700", QSize(900, 700)}};
    for (const auto &[name, size] : windows) {
        const Area area = areaOf(size);
        std::printf("\n%s: text area %d px wide, rows %.0f px, font %s\n", name, area.areaWidth,
                    area.rowWidth, qPrintable(area.font.toString()));
        double decodeMs = 0, countMs = 0;
        baselines(bytes, area, decodeMs, countMs);
        std::printf("  %-44s %9.1f ms\n", "baseline: DocumentCodec::decode to QString", decodeMs);
        std::printf("  %-44s %9.1f ms\n", "baseline: countRows of every line, 1 thread", countMs);
        std::printf("  %-22s %9s %8s %9s %9s %10s %12s %10s\n", "counter", "ms", "x decode",
                    "cpu ms", "stall ms", "rows", "counter MB", "grown MB");
        const QList<QPair<int, QThread::Priority>> cases{
            {1, QThread::LowPriority}, {2, QThread::NormalPriority}, {2, QThread::LowPriority}};
        for (const auto &[threads, priority] : cases) {
            QList<double> ms, cpu, stall, memory, grown;
            qint64 rows = 0;
            for (int round = 0; round < 3; ++round) {
                const Figures f = countAll(bytes, area, threads, priority);
                ms << f.ms;
                cpu << f.cpuMs;
                stall << f.stallMs;
                memory << f.counterMb;
                grown << f.grownMb;
                rows = f.rows;
            }
            std::printf("  %-22s %9.1f %8.2f %9.1f %9.2f %10lld %12.2f %10.1f\n",
                        qPrintable(QStringLiteral("%1 thread%2, %3")
                                       .arg(threads)
                                       .arg(threads > 1 ? "s" : "")
                                       .arg(priority == QThread::LowPriority ? "low" : "normal")),
                        median(ms), median(ms) / decodeMs, median(cpu), median(stall), rows,
                        median(memory), median(grown));
            std::fflush(stdout);
        }
        if (!size.isValid()) {
            editTable(area);
            estimateTable("200 MB of 100-character lines", generateText(200 * MB), area);
            estimateTable("50 MB of lines of 0 to 300 characters", varied(50 * MB), area);
            focusTable(bytes, area);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    run();
    return 0;
}
