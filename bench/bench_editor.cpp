// Speed and memory of the text area beside bare QTextEdit and QPlainTextEdit,
// against the goals the text area is held to.
//
// Run (needs an X server), everything or a subset:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_editor
//   ... build/bench/bench_editor --only keys,open,lines,paste,scroll,reader
//                                --editors ours,area,qtextedit,qplaintextedit
//                                --no-200 --no-former --own-window
//                                --texts DIR --show-children
// --texts keeps the texts in DIR (made if missing) for later runs;
// --show-children prints each child's command line, so that one case can be
// run again alone (under perf, say).
// --own-window measures the main window at the size it opens with (its text
// area then wraps the benchmark's lines into two rows), not at 900 x 700.
// "area" is the text area of our own (TextArea) alone at the text area's size
// and font, opened from the file's bytes read in pieces.
//
// Every measurement runs in a fresh child process of this program, so that
// peak-memory figures never mix; each child has a deadline and a case that
// passes it is reported as not finished. "Idle" means the process used under
// 5 ms of processor time in a 500 ms window: no layout work left pending.
#include "document/DocumentCodec.h"
#include "document/DocumentFile.h"
#include "mainwindow/Editor.h"
#include "textarea/RichEdit.h"

#include "EditorSubjects.h"
#include "ProcessFigures.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace velmorath;
using namespace velmorath::bench;

namespace {

// ---- figures of the running process ---------------------------------------

qint64 cpuNanos()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

void report(const QString &key, double value)
{
    std::printf("%s=%.3f\n", qPrintable(key), value);
    std::fflush(stdout);
}

// ---- texts ------------------------------------------------------------------

const char *const Words[] = {"ação",  "coração", "é",    "pão",  "avô",  "criança", "último",
                             "órgão", "céu",     "maçã", "você", "três", "além",    "fóssil"};

QByteArray encoded(const char *utf8)
{
    QByteArray bytes;
    DocumentCodec::encode(QString::fromUtf8(utf8), bytes);
    return bytes;
}

// Portuguese words with accents; 100-character lines ending in CR LF, or one
// line of words, or one line of letters without a space.
QByteArray makeText(const QString &kind, qint64 size)
{
    QByteArray file;
    file.reserve(size + 128);
    if (kind == "nul") {
        file.fill('\0', size);
        return file;
    }
    int next = 0;
    QByteArray line;
    while (file.size() < size) {
        line.clear();
        while (line.size() < 100) {
            line += encoded(Words[next++ % 14]);
            if (kind != "nospace")
                line += ' ';
        }
        line.truncate(100);
        file += line;
        if (kind == "lines")
            file += "\r\n";
    }
    file.truncate(size);
    return file;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

std::optional<double> waitForIdle(const QElapsedTimer &clock, qint64 deadlineMs);

// Lets the freshly shown window finish its own start-up work, so that none
// of it lands inside a measurement.
void settleFully()
{
    QElapsedTimer clock;
    clock.start();
    waitForIdle(clock, 10000);
}

// The time of the first finished paint of the subject's text area showing
// text.
class FirstPaint : public QObject {
public:
    // typeKey: a key typed as soon as the text shows; when it is taken, keys
    // reach the text.
    FirstPaint(Subject &subject, const QElapsedTimer &clock, bool typeKey = false)
        : subject_(subject), clock_(clock), typeKey_(typeKey)
    {
        qApp->installEventFilter(this);
    }
    std::optional<double> ms;
    std::optional<double> keyMs;

protected:
    bool showsText(QObject *viewport) const
    {
        return viewport == subject_.area()->viewport() && subject_.length() > 0;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched == subject_.area() && ms && !inside_ &&
            !keyMs) {
            inside_ = true;
            QCoreApplication::sendEvent(watched, event);
            inside_ = false;
            keyMs = clock_.nsecsElapsed() / 1e6;
            report("input_ms", *keyMs);
            return true;
        }
        if (event->type() != QEvent::Paint || ms || inside_ || !showsText(watched))
            return false;
        // Paint now, inside this paint cycle, to take the time once done.
        inside_ = true;
        QCoreApplication::sendEvent(watched, event);
        inside_ = false;
        ms = clock_.nsecsElapsed() / 1e6;
        // At once: the case may not finish.
        report("first_paint_ms", *ms);
        if (typeKey_)
            QCoreApplication::postEvent(
                subject_.area(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q"));
        return true;
    }

private:
    Subject &subject_;
    const QElapsedTimer &clock_;
    bool typeKey_;
    bool inside_ = false;
};

// Runs the event loop until the process has used under 5 ms of processor
// time in 500 ms; returns when that quiet window began, in ms of clock, or
// nothing when the deadline came first.
std::optional<double> waitForIdle(const QElapsedTimer &clock, qint64 deadlineMs)
{
    constexpr qint64 Window = 500'000'000, Quiet = 5'000'000;
    struct Sample {
        qint64 wall, cpu;
    };
    std::deque<Sample> samples{{clock.nsecsElapsed(), cpuNanos()}};
    std::optional<double> idleAt;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const Sample now{clock.nsecsElapsed(), cpuNanos()};
        samples.push_back(now);
        while (samples.size() > 2 && now.wall - samples[1].wall >= Window)
            samples.pop_front();
        const Sample &first = samples.front();
        if (now.wall - first.wall >= Window && now.cpu - first.cpu < Quiet) {
            idleAt = first.wall / 1e6;
            loop.quit();
        } else if (now.wall / 1000000 > deadlineMs) {
            loop.quit();
        }
    });
    tick.start();
    loop.exec();
    return idleAt;
}

// ---- child cases ----------------------------------------------------------------

struct ChildOptions {
    QString editor, file;
    QSize size;
    QFont font;
    qint64 deadlineMs = 60000;
};

std::unique_ptr<Subject> makeSubject(const ChildOptions &options)
{
    if (options.editor == "ours")
        return std::make_unique<Ours>();
    if (options.editor == "ours-whole")
        return std::make_unique<Ours>(true);
    if (options.editor == "qtextedit")
        return std::make_unique<Bare<QTextEdit>>(options.size, options.font);
    if (options.editor == "area")
        return std::make_unique<Area>(options.size, options.font);
    return std::make_unique<Bare<QPlainTextEdit>>(options.size, options.font);
}

// Opens the file and waits until idle; reports both times and the peak.
void openCase(const ChildOptions &options)
{
    auto subject = makeSubject(options);
    settleFully();
    const qint64 before = statusKb("VmRSS:");
    QString decoded;
    if (subject->needsDecodedText())
        decoded = DocumentFile::read(options.file); // untimed
    QElapsedTimer clock;
    FirstPaint painted(*subject, clock, true);
    clock.start();
    subject->open(options.file, decoded);
    // The peak of getting the text in, before the layout grows in the
    // background.
    report("open_peak_mb", (statusKb("VmHWM:") - before) / 1024.0);
    if (!painted.ms)
        subject->area()->viewport()->repaint();
    if (const auto idle = waitForIdle(clock, options.deadlineMs))
        report("idle_ms", *idle);
    report("peak_mb", (statusKb("VmHWM:") - before) / 1024.0);
}

// Pastes the file's text from the clipboard into the empty editor.
void pasteCase(const ChildOptions &options)
{
    auto subject = makeSubject(options);
    settleFully();
    const qint64 before = statusKb("VmRSS:");
    QGuiApplication::clipboard()->setText(DocumentFile::read(options.file));
    subject->area()->setFocus();
    settleFully();
    QElapsedTimer clock;
    FirstPaint painted(*subject, clock);
    clock.start();
    subject->paste();
    if (!painted.ms)
        subject->area()->viewport()->repaint();
    if (const auto idle = waitForIdle(clock, options.deadlineMs))
        report("idle_ms", *idle);
    report("peak_mb", (statusKb("VmHWM:") - before) / 1024.0);
}

// Opens the file and waits until idle, so that only the key's own work is
// timed afterwards; gives up waiting after half the case's time.
void openAndSettle(Subject &subject, const ChildOptions &options)
{
    settleFully();
    QString decoded;
    if (subject.needsDecodedText())
        decoded = DocumentFile::read(options.file);
    QElapsedTimer clock;
    clock.start();
    subject.open(options.file, decoded);
    if (!waitForIdle(clock, options.deadlineMs / 2)) {
        std::printf("not_idle_after_open=1\n");
        std::fflush(stdout);
    }
}

double timedKey(QAbstractScrollArea *area, Qt::Key key, char text = 0)
{
    QElapsedTimer timer;
    timer.start();
    if (text)
        QTest::keyClick(area, text);
    else
        QTest::keyClick(area, key);
    area->viewport()->repaint();
    return timer.nsecsElapsed() / 1e3;
}

// A typed character, Enter and Backspace at the start, middle and end: each
// round types "a", Enter, then two Backspaces, leaving the text as it was.
void keysCase(const ChildOptions &options)
{
    auto subject = makeSubject(options);
    openAndSettle(*subject, options);
    QAbstractScrollArea *area = subject->area();
    area->activateWindow();
    area->setFocus();
    for (const QString &where :
         {QStringLiteral("start"), QStringLiteral("middle"), QStringLiteral("end")}) {
        const qsizetype length = subject->length();
        const qsizetype at = where == "start" ? 0 : where == "middle" ? length / 2 : length;
        subject->placeCaret(at);
        QElapsedTimer placed;
        placed.start();
        waitForIdle(placed, 5000);
        QList<double> typed, enter, backspace;
        QElapsedTimer group;
        group.start();
        for (int round = 0; round < 25 && (round < 3 || group.elapsed() < 3000); ++round) {
            typed << timedKey(area, Qt::Key_A, 'a');
            enter << timedKey(area, Qt::Key_Return);
            backspace << timedKey(area, Qt::Key_Backspace);
            backspace << timedKey(area, Qt::Key_Backspace);
            settle();
        }
        report("char_" + where + "_us", median(typed));
        report("enter_" + where + "_us", median(enter));
        report("backspace_" + where + "_us", median(backspace));
    }
}

// Drags the vertical scroll bar from top to bottom in 50 steps, repainting
// after each.
void scrollCase(const ChildOptions &options)
{
    auto subject = makeSubject(options);
    openAndSettle(*subject, options);
    QAbstractScrollArea *area = subject->area();
    QScrollBar *bar = area->verticalScrollBar();
    QList<double> steps;
    bar->setSliderDown(true);
    for (int step = 1; step <= 50; ++step) {
        QElapsedTimer timer;
        timer.start();
        bar->setSliderPosition(bar->minimum() +
                               int(qint64(bar->maximum() - bar->minimum()) * step / 50));
        area->viewport()->repaint();
        steps << timer.nsecsElapsed() / 1e3;
        settle();
    }
    bar->setSliderDown(false);
    report("step_median_us", median(steps));
    report("step_max_us", *std::max_element(steps.begin(), steps.end()));
    report("reached_end", bar->value() == bar->maximum() ? 1 : 0);
}

// A character typed at the end after 2,000 typed at scattered places, so
// that the text is in many pieces; the parent runs it without and with a
// screen reader listening (an accessibility bus that says one does), for
// what telling a reader of each edit costs.
void readerCase(const ChildOptions &options)
{
    auto subject = makeSubject(options);
    openAndSettle(*subject, options);
    QAbstractScrollArea *area = subject->area();
    area->activateWindow();
    area->setFocus();
    QRandomGenerator random(20261218);
    for (int edit = 0; edit < 2000; ++edit) {
        subject->placeCaret(qsizetype(random.bounded(quint64(subject->length()))));
        QTest::keyClick(area, 'x');
    }
    settle();
    subject->placeCaret(subject->length());
    QList<double> typed;
    for (int round = 0; round < 30; ++round)
        typed << timedKey(area, Qt::Key_A, 'a');
    report("key_us", median(typed));
    report("reader_listening", QAccessible::isActive() ? 1 : 0);
}

int runChild(const QStringList &args)
{
    ChildOptions options;
    const QString kind = args.value(1).mid(2);
    options.editor = args.value(2);
    options.file = args.value(3);
    options.size = QSize(args.value(4).toInt(), args.value(5).toInt());
    options.font.fromString(args.value(6));
    options.deadlineMs = args.value(7).toLongLong();
    // A watchdog ends a case that runs past its deadline wherever it is stuck.
    std::thread([deadline = options.deadlineMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(deadline + 2000));
        std::printf("timeout=1\n");
        std::fflush(stdout);
        _exit(3);
    }).detach();
    if (kind == "open")
        openCase(options);
    else if (kind == "paste")
        pasteCase(options);
    else if (kind == "keys")
        keysCase(options);
    else if (kind == "scroll")
        scrollCase(options);
    else if (kind == "reader")
        readerCase(options);
    std::printf("finished=1\n");
    std::fflush(stdout);
    return 0;
}

// ---- the parent: texts, children, tables ------------------------------------------

using Figures = QMap<QString, double>;

void line(const QString &text);

const QStringList Editors = {"ours", "qtextedit", "qplaintextedit"};

struct Run {
    QTemporaryDir dir;
    QString textsDir;
    bool showChildren = false;
    QSize areaSize;
    QString font;
    QStringList editors = Editors;
    bool withFormerLoad = true;
    QMap<QString, Figures> cache;

    QString file(const QString &kind, qint64 size)
    {
        const QString name = QStringLiteral("%1-%2.txt").arg(kind).arg(size);
        const QString path =
            textsDir.isEmpty() ? dir.filePath(name) : QDir(textsDir).filePath(name);
        if (!QFile::exists(path)) {
            QFile out(path);
            out.open(QIODevice::WriteOnly);
            out.write(makeText(kind, size));
        }
        return path;
    }

    // One case in a fresh child; cached, as several tables share baselines.
    // `reader`: the child runs where a screen reader listens.
    Figures child(const QString &kind, const QString &editor, const QString &file, int deadlineS,
                  bool reader = false)
    {
        const QString key = kind + editor + file + (reader ? "reader" : "");
        if (cache.contains(key))
            return cache[key];
        const QStringList arguments = {"--" + kind,
                                       editor,
                                       file,
                                       QString::number(areaSize.width()),
                                       QString::number(areaSize.height()),
                                       font,
                                       QString::number(deadlineS * 1000)};
        if (showChildren)
            line("child: " + QCoreApplication::applicationFilePath() + " '" +
                 arguments.join("' '") + "'");
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (reader)
            process.start(QStringLiteral(VELMORATH_ACCESSIBILITY_BUS),
                          QStringList{QCoreApplication::applicationFilePath()} + arguments);
        else
            process.start(QCoreApplication::applicationFilePath(), arguments);
        if (!process.waitForFinished((deadlineS + 20) * 1000)) {
            process.kill();
            process.waitForFinished();
        }
        Figures figures;
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                figures[QString::fromLatin1(line.left(eq))] = line.mid(eq + 1).toDouble();
        }
        figures["deadline_s"] = deadlineS;
        return cache[key] = figures;
    }
};

QString sizeName(qint64 size)
{
    return size >= MB ? QStringLiteral("%1 MB").arg(size / MB)
                      : QStringLiteral("%1 KB").arg(size / KB);
}

// A figure, or why there is none.
QString shown(const Figures &figures, const QString &key, double scale = 1, int decimals = 1)
{
    if (figures.contains(key))
        return QString::number(figures[key] / scale, 'f', decimals);
    return QStringLiteral("> %1 s, not finished").arg(figures.value("deadline_s"));
}

QString verdict(std::optional<double> ratio, double goal)
{
    if (!ratio)
        return QStringLiteral("NOT met");
    return *ratio <= goal ? QStringLiteral("met") : QStringLiteral("NOT met");
}

std::optional<double> ratioOf(const Figures &a, const QString &ka, const Figures &b,
                              const QString &kb)
{
    if (!a.contains(ka) || !b.contains(kb) || b[kb] <= 0)
        return std::nullopt;
    return a[ka] / b[kb];
}

QString ratioText(std::optional<double> ratio)
{
    return ratio ? QString::number(*ratio, 'f', 2) : QStringLiteral("-");
}

void line(const QString &text)
{
    std::printf("%s\n", qPrintable(text));
    std::fflush(stdout);
}

QString cell(const QString &text, int width)
{
    return text.rightJustified(width);
}

void keysTable(Run &run)
{
    line("\n## Keys: one typed character, Enter, Backspace; key to repaint done, median us");
    line("Goal: ours (and the area) at most 3 x itself at 10 KB (same key, same place).");
    // The text area of our own alone, when measured, beside the window.
    const bool area = run.editors.contains(QStringLiteral("area"));
    line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
             .arg(cell("text", 6), cell("place", 7), cell("key", 10), cell("ours us", 22),
                  cell("x 10 KB", 8), cell("goal", 8), cell(area ? "area us" : "", 12),
                  cell(area ? "x 10 KB" : "", 8), cell("qtextedit us", 22),
                  cell("qplaintextedit us", 22)));
    QMap<QString, Figures> small;
    for (const QString &editor : run.editors)
        small[editor] = run.child("keys", editor, run.file("lines", 10 * KB), 60);
    for (const qint64 size : {10 * KB, 10 * MB, 50 * MB}) {
        QMap<QString, Figures> figures;
        for (const QString &editor : run.editors)
            figures[editor] =
                run.child("keys", editor, run.file("lines", size), size >= 50 * MB ? 120 : 60);
        for (const QString &place :
             {QStringLiteral("start"), QStringLiteral("middle"), QStringLiteral("end")}) {
            for (const QString &key :
                 {QStringLiteral("char"), QStringLiteral("enter"), QStringLiteral("backspace")}) {
                const QString name = key + "_" + place + "_us";
                const auto ratio = ratioOf(figures["ours"], name, small["ours"], name);
                const auto areaRatio = ratioOf(figures["area"], name, small["area"], name);
                line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                         .arg(cell(sizeName(size), 6), cell(place, 7), cell(key, 10),
                              cell(shown(figures["ours"], name), 22), cell(ratioText(ratio), 8),
                              cell(size == 10 * KB ? "-" : verdict(ratio, 3), 8),
                              cell(area ? shown(figures["area"], name) : QString(), 12),
                              cell(area ? ratioText(areaRatio) : QString(), 8),
                              cell(shown(figures["qtextedit"], name), 22),
                              cell(shown(figures["qplaintextedit"], name), 22)));
            }
        }
    }
}

int openDeadline(qint64 size)
{
    return size >= 200 * MB ? 120 : size >= 50 * MB ? 90 : 60;
}

// The first paint, with its verdict against 100 ms for ours.
QString firstPaintText(const Figures &f, bool withGoal)
{
    QString text = shown(f, "first_paint_ms");
    if (withGoal)
        text += f.value("first_paint_ms", 1e9) <= 100 ? QStringLiteral(" met")
                                                      : QStringLiteral(" NOT met");
    return text;
}

void openTable(Run &run, bool with200)
{
    line("\n## Open: to first paint and to idle (ms), peak memory (MB)");
    line("Goals at 50 and 200 MB: ours to idle at most 0.25 x qplaintextedit; ours peak at most "
         "0.4 x qplaintextedit. At any size: ours' first paint within 100 ms.");
    line("\"text in\": peak while the text goes in, before the layout grows; \"peak\": to idle.");
    line("\"input\": a key posted at the first paint was taken by the text area.");
    line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
             .arg(cell("text", 7), cell("editor", 15), cell("first paint", 22), cell("input", 10),
                  cell("idle", 22), cell("text in MB", 11), cell("peak MB", 10),
                  cell("idle x plain", 13), cell("goal", 8), cell("peak x plain", 13),
                  cell("goal", 8)));
    QList<qint64> sizes = {1 * MB, 10 * MB, 50 * MB};
    if (with200)
        sizes << 200 * MB;
    for (const qint64 size : sizes) {
        QMap<QString, Figures> figures;
        QStringList rows = run.editors;
        // At 50 MB also the whole decoded text set at once, for the memory
        // that holding the file's bytes saves.
        if (size == 50 * MB && run.withFormerLoad)
            rows << "ours-whole";
        for (const QString &editor : rows)
            figures[editor] =
                run.child("open", editor, run.file("lines", size), openDeadline(size));
        for (const QString &editor : rows) {
            const Figures &f = figures[editor];
            const auto idle = ratioOf(f, "idle_ms", figures["qplaintextedit"], "idle_ms");
            const auto peak = ratioOf(f, "peak_mb", figures["qplaintextedit"], "peak_mb");
            const bool goals = editor == "ours" && size >= 50 * MB;
            line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                     .arg(cell(sizeName(size), 7), cell(editor, 15),
                          cell(firstPaintText(f, editor == "ours"), 22),
                          cell(shown(f, "input_ms"), 10), cell(shown(f, "idle_ms"), 22),
                          cell(shown(f, "open_peak_mb"), 11), cell(shown(f, "peak_mb"), 10),
                          cell(ratioText(idle), 13), cell(goals ? verdict(idle, 0.25) : "-", 8),
                          cell(ratioText(peak), 13), cell(goals ? verdict(peak, 0.4) : "-", 8)));
        }
    }
}

void linesTable(Run &run)
{
    line("\n## Hard lines: open to idle (ms) against 10 MB of ordinary lines");
    line("Goal: ours at most 2 x ours on 10 MB of ordinary lines.");
    QMap<QString, Figures> ordinary;
    for (const QString &editor : run.editors)
        ordinary[editor] = run.child("open", editor, run.file("lines", 10 * MB), 60);
    line(QStringLiteral("%1 %2 %3 %4 %5 %6")
             .arg(cell("text", 28), cell("editor", 15), cell("idle ms", 22), cell("peak MB", 10),
                  cell("x lines", 8), cell("goal", 8)));
    const QList<std::pair<QString, qint64>> kinds = {
        {"nospace", 10 * MB}, {"words", 10 * MB}, {"nul", 1 * MB}};
    const QMap<QString, QString> names = {{"nospace", "10 MB line without spaces"},
                                          {"words", "10 MB line of words"},
                                          {"nul", "1 MB of NUL bytes"}};
    for (const auto &[kind, size] : kinds) {
        for (const QString &editor : run.editors) {
            const Figures f = run.child("open", editor, run.file(kind, size), 30);
            const auto ratio = ratioOf(f, "idle_ms", ordinary[editor], "idle_ms");
            line(QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(cell(names[kind], 28), cell(editor, 15), cell(shown(f, "idle_ms"), 22),
                          cell(shown(f, "peak_mb"), 10), cell(ratioText(ratio), 8),
                          cell(editor == "ours" ? verdict(ratio, 2) : "-", 8)));
        }
    }
}

void pasteTable(Run &run)
{
    line("\n## Paste from the clipboard into the empty editor, to idle (ms)");
    line("Goal: ours at most 1.5 x ours opening the same text.");
    line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
             .arg(cell("text", 7), cell("editor", 15), cell("first paint", 22),
                  cell("paste idle", 22), cell("peak MB", 10), cell("open idle", 22),
                  cell("x open", 8), cell("goal", 8)));
    for (const qint64 size : {10 * MB, 50 * MB}) {
        for (const QString &editor : run.editors) {
            const QString file = run.file("lines", size);
            const Figures pasted = run.child("paste", editor, file, size >= 50 * MB ? 60 : 40);
            const Figures opened = run.child("open", editor, file, openDeadline(size));
            const auto ratio = ratioOf(pasted, "idle_ms", opened, "idle_ms");
            line(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                     .arg(cell(sizeName(size), 7), cell(editor, 15),
                          cell(shown(pasted, "first_paint_ms"), 22),
                          cell(shown(pasted, "idle_ms"), 22), cell(shown(pasted, "peak_mb"), 10),
                          cell(shown(opened, "idle_ms"), 22), cell(ratioText(ratio), 8),
                          cell(editor == "ours" ? verdict(ratio, 1.5) : "-", 8)));
        }
    }
}

void scrollTable(Run &run)
{
    line("\n## Dragging the scroll bar of 50 MB top to bottom in 50 steps, repaint per step (us)");
    line("Goal: ours' slowest step at most 3 x ours typing a character in 10 KB (middle).");
    const Figures small = run.child("keys", "ours", run.file("lines", 10 * KB), 60);
    line(QStringLiteral("%1 %2 %3 %4 %5 %6")
             .arg(cell("editor", 15), cell("median step", 22), cell("slowest step", 22),
                  cell("reached end", 12), cell("x 10 KB", 8), cell("goal", 8)));
    for (const QString &editor : run.editors) {
        const Figures f = run.child("scroll", editor, run.file("lines", 50 * MB), 120);
        const auto ratio = ratioOf(f, "step_max_us", small, "char_middle_us");
        line(QStringLiteral("%1 %2 %3 %4 %5 %6")
                 .arg(cell(editor, 15), cell(shown(f, "step_median_us"), 22),
                      cell(shown(f, "step_max_us"), 22),
                      cell(f.contains("reached_end") ? (f["reached_end"] ? "yes" : "no") : "-", 12),
                      cell(ratioText(ratio), 8),
                      cell(editor == "ours" ? verdict(ratio, 3) : "-", 8)));
    }
}

void readerTable(Run &run)
{
    line("\n## A screen reader listening: a character typed at the end of 10 MB after 2,000 "
         "typed at scattered places, median us");
    line(QStringLiteral("%1 %2 %3 %4")
             .arg(cell("editor", 15), cell("no reader", 22), cell("reader listening", 22),
                  cell("x no reader", 12)));
    for (const QString &editor : run.editors) {
        const QString file = run.file("lines", 10 * MB);
        const Figures alone = run.child("reader", editor, file, 120);
        const Figures heard = run.child("reader", editor, file, 120, true);
        const bool listened = heard.value("reader_listening") > 0;
        line(QStringLiteral("%1 %2 %3 %4")
                 .arg(cell(editor, 15), cell(shown(alone, "key_us"), 22),
                      cell(listened ? shown(heard, "key_us") : QStringLiteral("no reader bus"), 22),
                      cell(listened ? ratioText(ratioOf(heard, "key_us", alone, "key_us"))
                                    : QStringLiteral("-"),
                           12)));
    }
}

int runParent(const QStringList &args)
{
    QStringList only = {"keys", "open", "lines", "paste", "scroll", "reader"};
    bool with200 = true;
    Run run;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--only")
            only = args.value(++i).split(',');
        else if (args[i] == "--editors")
            run.editors = args.value(++i).split(',');
        else if (args[i] == "--no-200")
            with200 = false;
        else if (args[i] == "--no-former")
            run.withFormerLoad = false;
        else if (args[i] == "--own-window")
            qputenv("VELMORATH_BENCH_WINDOW", "own");
        else if (args[i] == "--texts")
            run.textsDir = args.value(++i);
        else if (args[i] == "--show-children")
            run.showChildren = true;
    }
    if (!run.textsDir.isEmpty())
        QDir().mkpath(run.textsDir);
    // The bare widgets get the text area's size and font.
    {
        TForm1 form;
        sizeWindow(form);
        form.showCentred();
        settle();
        run.areaSize = form.RichE->size();
        run.font = form.RichE->font().toString();
    }
    // Ratios need ours and the plain-text baseline.
    for (const QString &needed : {QStringLiteral("ours"), QStringLiteral("qplaintextedit")}) {
        if (!run.editors.contains(needed))
            run.editors << needed;
    }
    line(QStringLiteral("# Text area benchmark: area %1 x %2, font %3; editors %4")
             .arg(run.areaSize.width())
             .arg(run.areaSize.height())
             .arg(run.font, run.editors.join(", ")));
    QElapsedTimer total;
    total.start();
    if (only.contains("keys"))
        keysTable(run);
    if (only.contains("open"))
        openTable(run, with200);
    if (only.contains("lines"))
        linesTable(run);
    if (only.contains("paste"))
        pasteTable(run);
    if (only.contains("scroll"))
        scrollTable(run);
    if (only.contains("reader"))
        readerTable(run);
    line(QStringLiteral("\nWhole run: %1 s").arg(total.elapsed() / 1000));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString first = args.value(1);
    if (first == "--open" || first == "--paste" || first == "--keys" || first == "--scroll" ||
        first == "--reader")
        return runChild(args);
    return runParent(args);
}
