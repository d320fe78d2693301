// Counting the display rows of 50 MB of text with RowBreaker: the general
// path, the one-pass path on decoded text and on the file's bytes, beside a
// plain pass over the same characters.
//
// Run (no X server needed; the main window is shown on the offscreen
// platform to take its text area's row width):
//   HOME=$(mktemp -d) nice build/bench/bench_rowbreaker
#include "document/DocumentCodec.h"
#include "mainwindow/Editor.h"
#include "textarea/RichEdit.h"
#include "textarea/RowBreaker.h"

#include "BenchText.h"
#include "ProcessFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velmorath;
using namespace velmorath::bench;

namespace {

struct Area {
    QString name;
    QSize size;
    qreal rowWidth;
    QFont font;
};

// The text area's size and row width once a long text shows the vertical
// scroll bar; `windowSize` empty keeps the size the main window opens with.
Area measureArea(const QString &name, QSize windowSize)
{
    TForm1 form;
    if (!windowSize.isEmpty())
        form.resize(windowSize);
    form.showCentred();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    RichEdit *area = form.RichE;
    const QSize size = area->size();
    // Rows as a long text has them, beside the vertical bar.
    area->setPlainText(QString(1000, QLatin1Char('\n')));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return {name, size, area->rowView().rowWidth(), area->font()};
}

struct Paragraph {
    qsizetype start;
    qsizetype length;
};

// Paragraph i of `text` is text.mid(starts[i], ...) up to its separator.
std::vector<Paragraph> paragraphsOf(const QString &text)
{
    std::vector<Paragraph> out;
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', start)) {
        out.push_back({start, at - start});
        start = at + 1;
    }
    out.push_back({start, text.size() - start});
    return out;
}

std::vector<Paragraph> byteLinesOf(const QByteArray &bytes)
{
    std::vector<Paragraph> out;
    qsizetype start = 0;
    for (qsizetype at = bytes.indexOf("\r\n"); at >= 0; at = bytes.indexOf("\r\n", start)) {
        out.push_back({start, at - start});
        start = at + 2;
    }
    out.push_back({start, bytes.size() - start});
    return out;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median of three runs, in ns per character; `rows` gets the last run's
// result.
double timed(qsizetype chars, const std::function<qint64()> &run, qint64 &rows)
{
    std::vector<double> ns;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        rows = run();
        ns.push_back(double(timer.nsecsElapsed()) / double(chars));
    }
    return median(ns);
}

void table(const Area &area, const char *what, const QByteArray &bytes, const QString &text)
{
    const std::vector<Paragraph> paragraphs = paragraphsOf(text);
    const std::vector<Paragraph> lines = byteLinesOf(bytes);
    const qsizetype chars = text.size() - qsizetype(paragraphs.size() - 1);
    RowBreaker breaker(area.font, area.rowWidth);
    std::printf("\n%s: area %d x %d, row width %.0f px, font %s; %s\n", qPrintable(area.name),
                area.size.width(), area.size.height(), area.rowWidth,
                qPrintable(area.font.toString()), what);
    std::printf("  %-44s %10s %12s %8s\n", "pass", "ns/char", "rows", "x plain");

    qint64 rows = 0;
    const double decode = timed(
        chars, [&] { return qint64(DocumentCodec::decode(bytes).size()); }, rows);
    const auto countText = [&](bool fast) {
        breaker.setFastPath(fast);
        qint64 total = 0;
        std::int32_t needed = 0;
        for (const Paragraph &p : paragraphs)
            total += breaker.countRows(QStringView(text).mid(p.start, p.length), &needed);
        return total;
    };
    qint64 oldRows = 0, newRows = 0, byteRows = 0;
    const double old = timed(
        chars, [&] { return countText(false); }, oldRows);
    const double fast = timed(
        chars, [&] { return countText(true); }, newRows);
    const double fromBytes = timed(
        chars,
        [&] {
            breaker.setFastPath(true);
            qint64 total = 0;
            std::int32_t needed = 0;
            for (const Paragraph &p : lines)
                total += breaker.countRows(QByteArrayView(bytes.constData() + p.start, p.length),
                                           &needed);
            return total;
        },
        byteRows);
    const auto row = [&](const char *name, double ns, qint64 count) {
        std::printf("  %-44s %10.2f %12lld %8.2f\n", name, ns, qlonglong(count), ns / decode);
    };
    row("plain pass: DocumentCodec::decode", decode, -1);
    row("countRows, general path", old, oldRows);
    row("countRows, one pass (QString)", fast, newRows);
    row("countRows, one pass (bytes)", fromBytes, byteRows);
    if (oldRows != newRows || oldRows != byteRows)
        std::printf("  ROWS DIFFER\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As bench_editor: the main window as it opens, and the 900 x 700 one.
    const Area own = measureArea(QStringLiteral("Own window"), QSize());
    const Area wide = measureArea(QStringLiteral("900 x 700 window"), QSize(900, 700));
    const QByteArray bytes = generateText(50 * MB);
    const QString text = DocumentCodec::decode(bytes);
    std::printf("Rows of 50 MB (%lld characters, 100 a line), median of 3 runs.\n",
                qlonglong(bytes.size()));
    table(own, "the text", bytes, text);
    table(wide, "the text", bytes, text);
    // Each line's last character made a '!', which both paths read without
    // Qt's break finder, then a '(', which the one pass leaves to the general
    // path once it has read the line, and the general path to Qt.
    for (const char mark : {'!', '('}) {
        QByteArray marked = bytes;
        for (qsizetype at = 99; at < marked.size(); at += 102)
            marked[at] = mark;
        const QByteArray what = QByteArrayLiteral("a ") + mark + " ending each line";
        table(own, what.constData(), marked, DocumentCodec::decode(marked));
    }
    return 0;
}
