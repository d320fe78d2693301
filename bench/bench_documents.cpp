// Speed and memory of the document commands beside bare Qt.
//
// Run (needs an X server):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_documents
//
// Each measurement runs in a child process of this program, so that every
// peak-memory figure starts from the same fresh process: the main window and
// a bare QTextEdit of the same size are built, the resident set is read, the
// case runs, and the peak (VmHWM) minus that start is reported.
#include "BenchText.h"
#include "document/CaretText.h"
#include "document/DocumentCodec.h"
#include "document/DocumentFile.h"
#include "mainwindow/Editor.h"
#include "textarea/RichEdit.h"
#include "textarea/SaveBytes.h"
#include "widgets/StatusLine.h"

#include "ProcessFigures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <algorithm>
#include <cstdio>

using namespace velmorath;
using namespace velmorath::bench;

namespace {

// The benchmark text (BenchText.h) written to a file.
void generate(const QString &path, qint64 size)
{
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(generateText(size));
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// The environment of every case: the main window and a bare text edit with
// the same font and width, both on screen.
struct Scene {
    TForm1 form;
    QTextEdit bare;

    Scene()
    {
        form.resize(900, 700);
        form.showCentred();
        bare.setLineWrapMode(QTextEdit::WidgetWidth);
        bare.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        bare.setFont(form.RichE->font());
        settle();
        bare.resize(form.RichE->size());
        bare.show();
        // The first wait cursor of a process loads the cursor theme (about
        // 4 ms here); that is no cost of opening a file, so neither case
        // pays it inside its clock.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::restoreOverrideCursor();
        settle();
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
};

void report(const char *key, double value)
{
    std::printf("%s=%.3f\n", key, value);
    std::fflush(stdout);
}

int openCase(const QString &mode, const QString &file)
{
    Scene scene;
    if (scene.bare.viewport()->width() != scene.form.RichE->viewport()->width())
        std::fprintf(stderr, "widths differ\n");
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer timer;
    qint64 nanos = 0;
    if (mode == "ours") {
        timer.start();
        scene.form.loadDocument(file);
        scene.form.RichE->viewport()->repaint();
        nanos = timer.nsecsElapsed();
        if (scene.form.Status->panelText(2) != caretText(1, 1))
            std::fprintf(stderr, "indicator not written\n");
    } else {
        QString text = DocumentFile::read(file); // the same decoded text, untimed
        timer.start();
        scene.bare.setPlainText(text);
        scene.bare.viewport()->repaint();
        nanos = timer.nsecsElapsed();
    }
    report("ms", nanos / 1e6);
    report("peak_mb", (statusKb("VmHWM:") - before) / 1024.0);
    return 0;
}

// Median cost of one typed character at the end of the text, the change
// handler included, once every paragraph's rows are counted.
double keystrokes(Scene &scene, const QString &file)
{
    RichEdit *area = scene.form.RichE;
    scene.form.loadDocument(file);
    QElapsedTimer counting;
    counting.start();
    while (!area->rowCounter().allCounted() && counting.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!area->rowCounter().allCounted())
        std::fprintf(stderr, "rows not counted after a minute\n");
    area->setCaret(area->length());
    auto typeOne = [area] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(area, &press);
        QApplication::sendEvent(area, &release);
    };
    typeOne(); // the first change after the load
    Scene::settle();
    QList<double> costs;
    for (int i = 0; i < 300; ++i) {
        QElapsedTimer timer;
        timer.start();
        typeOne();
        costs << timer.nsecsElapsed() / 1e3;
        if (i % 50 == 0)
            Scene::settle();
    }
    return median(costs);
}

int keysCase(const QString &small, const QString &large)
{
    Scene scene;
    report("small_us", keystrokes(scene, small));
    report("large_us", keystrokes(scene, large));
    return 0;
}

int saveCase(const QString &source, const QString &target)
{
    Scene scene;
    scene.form.loadDocument(source);
    QByteArray bytes;
    DocumentCodec::encode(scene.form.RichE->store().text(), bytes);
    QList<double> ours, plain, plainSynced;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        scene.form.saveDocument(target);
        ours << timer.nsecsElapsed() / 1e6;

        timer.restart();
        QFile out(target);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
        out.close();
        plain << timer.nsecsElapsed() / 1e6;

        timer.restart();
        QFile synced(target);
        synced.open(QIODevice::WriteOnly | QIODevice::Truncate);
        synced.write(bytes);
        synced.flush();
        fsync(synced.handle());
        synced.close();
        plainSynced << timer.nsecsElapsed() / 1e6;
    }
    // Where our time goes: the pass that checks and counts the bytes, then
    // the safe write (beside, fsync, replace) as the text is encoded again
    // a piece at a time.
    QList<double> encoding, writing;
    const TextStore &store = scene.form.RichE->store();
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const SaveMeasure measure = measureForSave(store);
        encoding << timer.nsecsElapsed() / 1e6;
        timer.restart();
        DocumentFile::write(target, {measure.bytes, [&](const ReplaceFile::Content::Sink &sink) {
                                         return produceForSave(store, sink);
                                     }});
        writing << timer.nsecsElapsed() / 1e6;
    }
    report("encoding_ms", median(encoding));
    report("safe_write_ms", median(writing));
    report("ours_ms", median(ours));
    report("plain_ms", median(plain));
    report("plain_fsync_ms", median(plainSynced));
    return 0;
}

QMap<QString, double> runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    QMap<QString, double> values;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values[QString::fromLatin1(line.left(eq))] = line.mid(eq + 1).toDouble();
    }
    return values;
}

int parent()
{
    QTemporaryDir dir;
    std::printf("Open (read, index, show, indicator) against QTextEdit::setPlainText of the "
                "same decoded text at the same width; medians of 3 child processes each.\n");
    std::printf("%8s %12s %12s %7s %14s %14s %7s\n", "size", "ours ms", "bare ms", "ratio",
                "ours peak MB", "bare peak MB", "ratio");
    for (const qint64 size : {1 * MB, 10 * MB, 50 * MB}) {
        const QString file = dir.filePath(QStringLiteral("doc%1.txt").arg(size / MB));
        generate(file, size);
        QList<double> oursMs, bareMs, oursPeak, barePeak;
        for (int run = 0; run < 3; ++run) {
            const auto ours = runChild({QStringLiteral("--open"), QStringLiteral("ours"), file});
            const auto bare = runChild({QStringLiteral("--open"), QStringLiteral("bare"), file});
            oursMs << ours.value("ms");
            bareMs << bare.value("ms");
            oursPeak << ours.value("peak_mb");
            barePeak << bare.value("peak_mb");
        }
        std::printf("%6lld MB %12.1f %12.1f %7.2f %14.1f %14.1f %7.2f\n", size / MB, median(oursMs),
                    median(bareMs), median(oursMs) / median(bareMs), median(oursPeak),
                    median(barePeak), median(oursPeak) / median(barePeak));
        std::fflush(stdout);
    }

    const QString small = dir.filePath(QStringLiteral("small.txt"));
    const QString large = dir.filePath(QStringLiteral("doc10.txt"));
    generate(small, 10 * KB);
    const auto keys = runChild({QStringLiteral("--keys"), small, large});
    std::printf("\nOne typed character at the end, change handler included (median of 300):\n");
    std::printf("  10 KB: %.1f us   10 MB: %.1f us   ratio %.2f\n", keys.value("small_us"),
                keys.value("large_us"), keys.value("large_us") / keys.value("small_us"));

    const QString target = dir.filePath(QStringLiteral("target.txt"));
    QFile(target).open(QIODevice::WriteOnly);
    const auto save = runChild({QStringLiteral("--save"), large, target});
    std::printf("\nSave of 10 MB (median of 5):\n");
    std::printf("  ours (check and count, then encode a piece at a time, write beside, fsync, "
                "replace): %.1f ms\n",
                save.value("ours_ms"));
    std::printf("  plain QFile write of the same bytes:         %.1f ms   ratio %.2f\n",
                save.value("plain_ms"), save.value("ours_ms") / save.value("plain_ms"));
    std::printf("  plain QFile write plus fsync:                %.1f ms   ratio %.2f\n",
                save.value("plain_fsync_ms"), save.value("ours_ms") / save.value("plain_fsync_ms"));
    std::printf("  of ours: checking and counting %.1f ms, encoding and safe write %.1f ms\n",
                save.value("encoding_ms"), save.value("safe_write_ms"));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == "--open")
        return openCase(args.value(2), args.value(3));
    if (args.value(1) == "--keys")
        return keysCase(args.value(2), args.value(3));
    if (args.value(1) == "--save")
        return saveCase(args.value(2), args.value(3));
    return parent();
}
