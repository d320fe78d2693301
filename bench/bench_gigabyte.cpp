// A file of a gigabyte in the program's own window: it opens, its end is typed
// at and it is saved, with the process's peak memory under 1.5 GB. Beside
// the same file read and written plainly, in the same run.
//
// Run (needs an X server and about 3 GB of free disk in the temporary folder):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_gigabyte [MB]
// MB: the file's size (1024 unless given).
//
// Each side runs in a fresh child process, so that peak figures never mix.
#include "BenchText.h"
#include "ProcessFigures.h"
#include "document/DocumentFile.h"
#include "mainwindow/Editor.h"
#include "textarea/RichEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace velmorath;
using namespace velmorath::bench;

namespace {

void report(const char *name, double value)
{
    std::printf("%s=%.1f\n", name, value);
    std::fflush(stdout);
}

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

double ms(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// The program: open, wait for every row to be counted, type at the end, save.
void editorChild(const QString &file, const QString &saved)
{
    TForm1 form;
    form.showCentred();
    settle();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    form.loadDocument(file);
    report("open_ms", ms(clock));
    report("open_peak_mb", double(statusKb("VmHWM:")) / 1024.0);
    while (!form.RichE->rowCounter().allCounted())
        QTest::qWait(20);
    report("counted_ms", ms(clock));
    form.activateWindow();
    form.RichE->setFocus();
    form.RichE->setCaret(form.RichE->length());
    settle();
    double slowest = 0;
    for (const char key : {'f', 'i', 'm'}) {
        QElapsedTimer keyClock;
        keyClock.start();
        QTest::keyClick(form.RichE, key);
        form.RichE->viewport()->repaint();
        slowest = std::max(slowest, ms(keyClock));
    }
    report("key_slowest_ms", slowest);
    clock.restart();
    form.saveDocument(saved);
    report("save_ms", ms(clock));
    report("grown_mb", double(statusKb("VmHWM:") - before) / 1024.0);
    report("peak_mb", double(statusKb("VmHWM:")) / 1024.0);
}

// The baseline: the same bytes read in pieces and written to another file.
void plainChild(const QString &file, const QString &saved)
{
    QElapsedTimer clock;
    clock.start();
    QList<QByteArray> pieces = DocumentFile::readPieces(file);
    report("open_ms", ms(clock));
    clock.restart();
    QFile out(saved);
    if (!out.open(QIODevice::WriteOnly))
        return;
    for (const QByteArray &piece : pieces)
        out.write(piece);
    out.flush();
    out.close();
    report("save_ms", ms(clock));
    report("peak_mb", double(statusKb("VmHWM:")) / 1024.0);
}

QMap<QString, double> child(const QString &side, const QString &file, const QString &saved)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), {"--" + side, file, saved});
    process.waitForFinished(600000);
    QMap<QString, double> figures;
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            figures[QString::fromLatin1(line.left(eq))] = line.mid(eq + 1).toDouble();
    }
    return figures;
}

QString figure(const QMap<QString, double> &figures, const QString &name)
{
    return figures.contains(name) ? QString::number(figures[name], 'f', 1) : QStringLiteral("-");
}

int runParent(qint64 megabytes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.txt"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray block = generateText(64 * MB);
        for (qint64 written = 0; written < megabytes * MB; written += block.size())
            out.write(block.left(std::min<qint64>(block.size(), megabytes * MB - written)));
    }
    const auto ours = child(QStringLiteral("editor"), file, dir.filePath(QStringLiteral("a.txt")));
    const auto plain = child(QStringLiteral("plain"), file, dir.filePath(QStringLiteral("b.txt")));
    const bool saved =
        QFile(dir.filePath(QStringLiteral("a.txt"))).size() == QFile(file).size() + 3;
    std::printf("# %lld MB of 100-character lines, the program's own window\n\n", megabytes);
    std::printf("| | ours | plain read and write |\n|---|---|---|\n");
    std::printf("| open (ms) | %s | %s |\n", qPrintable(figure(ours, "open_ms")),
                qPrintable(figure(plain, "open_ms")));
    std::printf("| every row counted (ms from open) | %s | - |\n",
                qPrintable(figure(ours, "counted_ms")));
    std::printf("| slowest of 3 keys at the end (ms) | %s | - |\n",
                qPrintable(figure(ours, "key_slowest_ms")));
    std::printf("| save (ms) | %s | %s |\n", qPrintable(figure(ours, "save_ms")),
                qPrintable(figure(plain, "save_ms")));
    std::printf("| peak memory of the process (MB) | %s | %s |\n",
                qPrintable(figure(ours, "peak_mb")), qPrintable(figure(plain, "peak_mb")));
    std::printf("| peak after the window was shown (MB) | %s | - |\n",
                qPrintable(figure(ours, "grown_mb")));
    std::printf("\nSaved whole with the 3 typed characters: %s. Goal: peak under 1536 MB: %s.\n",
                saved ? "yes" : "NO", ours.value("peak_mb", 1e9) < 1536 ? "met" : "NOT met");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == "--editor") {
        editorChild(args.value(2), args.value(3));
        return 0;
    }
    if (args.value(1) == "--plain") {
        plainChild(args.value(2), args.value(3));
        return 0;
    }
    return runParent(args.size() > 1 ? args.value(1).toLongLong() : 1024);
}
