// The text store beside what a load cost when the text area was Qt's document.
//
// Run (no X server needed; the document baseline uses the offscreen
// platform):
//   nice build/bench/bench_textstore
// or only the undo history's table:
//   nice build/bench/bench_textstore --history
//
// Loads run in child processes of this program, one per case and run, so
// that every resident-set figure starts from the same fresh process. The
// file's bytes are read before the clock starts in every case but "read".
#include "document/DocumentCodec.h"
#include "document/DocumentFile.h"
#include "textarea/EditHistory.h"
#include "textarea/ParagraphAlignments.h"
#include "textarea/TextStore.h"

#include "BenchText.h"
#include "ProcessFigures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

using namespace velmorath;
using namespace velmorath::bench;

namespace {

// Works on a copy, so the caller's list keeps its order. An even count yields the upper of the two
// middle values; the callers here pass three or five.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Prints one key=value line, the form runChild parses, so the format must change in both places
// together.
void report(const char *key, double value)
{
    std::printf("%s=%.4f\n", key, value);
    std::fflush(stdout);
}

QByteArray readAll(const QString &file)
{
    QFile in(file);
    in.open(QIODevice::ReadOnly);
    return in.readAll();
}

// Lines counted with memchr, the quickest plain look at every byte.
qint64 countLines(const QByteArray &bytes)
{
    qint64 lines = 0;
    const char *at = bytes.constData();
    const char *const end = at + bytes.size();
    // When the last byte is an LF, at equals end after the step, and memchr over zero bytes
    // returns null, which ends the loop. The bytes "a\nb\n" give 2.
    while ((at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at))))) {
        ++lines;
        ++at;
    }
    return lines;
}

// One load: its time, what it holds beyond the file's bytes (exact where
// the structure tells, else the growth of the resident set) and the growth
// of the resident set with the bytes and the result alive.
int loadCase(const QString &mode, const QString &file)
{
    // Taken before anything is read, so grown_mb counts the file's bytes and the result together.
    const qint64 start = statusKb("VmRSS:");
    QElapsedTimer timer;
    qint64 nanos = 0;
    double beyondBytes = 0;
    qint64 checksum = 0;
    // Declared outside the branches so that whatever a mode fills is still alive when the resident
    // set is read for grown_mb at the end.
    QByteArray bytes;
    QList<QByteArray> pieces;
    QString text;
    std::optional<TextStore> store;
    std::optional<QTextDocument> document;
    if (mode == "read") {
        timer.start();
        bytes = readAll(file);
        nanos = timer.nsecsElapsed();
        checksum = bytes.size();
    } else if (mode == "document") {
        // As the former text area, Qt's document, was filled on a load:
        // piece by piece, one edit block, no undo; without a layout. The
        // pieces are kept, so that the growth is the document's alone.
        pieces = DocumentFile::readPieces(file);
        // A second baseline, taken once the pieces are in memory: they stay out of beyond_mb but
        // still count in grown_mb, whose baseline is start.
        const qint64 before = statusKb("VmRSS:");
        timer.start();
        document.emplace();
        document->setUndoRedoEnabled(false);
        QTextCursor end(&*document);
        end.beginEditBlock();
        // One decoder serves all the pieces, so whatever it holds between two feeds carries over
        // to the next piece.
        DocumentCodec::Decoder decoder;
        for (const QByteArray &piece : pieces) {
            decoder.feed(piece.constData(), piece.size());
            end.insertText(decoder.takeText());
        }
        end.endEditBlock();
        nanos = timer.nsecsElapsed();
        // The resident set is read in kilobytes, hence the factor 1024. It is read after the clock
        // has stopped, so the reading costs the figure no time.
        beyondBytes = double(statusKb("VmRSS:") - before) * 1024;
        checksum = document->characterCount();
    } else {
        bytes = readAll(file);
        timer.start();
        if (mode == "pass") {
            checksum = countLines(bytes);
        } else if (mode == "decode") {
            text = DocumentCodec::decode(bytes);
            checksum = text.size();
        } else {
            store.emplace(bytes);
            checksum = store->paragraphCount();
        }
        nanos = timer.nsecsElapsed();
        // The store reports its own memory. Otherwise the QString's capacity counts, at two bytes
        // a character; in "pass" the text is still empty and the figure is 0.
        beyondBytes = store ? double(store->memoryBytes()) : double(text.capacity()) * 2;
    }
    report("ms", nanos / 1e6);
    report("beyond_mb", beyondBytes / MB);
    report("grown_mb", (statusKb("VmRSS:") - start) / 1024.0);
    report("checksum", double(checksum));
    return 0;
}

// Runs this same executable and gathers the figures that report printed. A key the child did not
// print is absent from the map, and value() then reads it as 0.
QMap<QString, double> runChild(const QStringList &arguments)
{
    QProcess child;
    // The child's error output goes straight to this process's own, so standard output carries the
    // figures alone.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // -1 waits without a limit; the default would give up after 30 seconds.
    child.waitForFinished(-1);
    QMap<QString, double> values;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        // Splitting at line ends leaves an empty last item, for which indexOf returns -1.
        // Requiring more than 0 also drops a line with no key before the sign.
        const int eq = line.indexOf('=');
        if (eq > 0)
            values[QString::fromLatin1(line.left(eq))] = line.mid(eq + 1).toDouble();
    }
    return values;
}

void loads(QTemporaryDir &dir)
{
    std::printf("Load of 100-character lines; medians of 3 child processes each. \"beyond\": "
                "what the result holds beside the file's bytes.\n");
    std::printf("%7s %-34s %10s %8s %10s %10s\n", "size", "case", "ms", "x pass", "beyond MB",
                "grown MB");
    // The order matters: "pass" must run before the cases that are compared with it. "read" comes
    // earlier and so has no ratio.
    const QList<QPair<QString, const char *>> cases{
        {"read", "read the file into a QByteArray"},
        {"pass", "one pass: memchr for each LF"},
        {"store", "TextStore from the bytes"},
        {"decode", "DocumentCodec::decode to QString"},
        {"document", "fill a QTextDocument (former load)"}};
    for (const qint64 size : {10 * MB, 50 * MB}) {
        const QString file = dir.filePath(QStringLiteral("doc%1.txt").arg(size / MB));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(generateText(size));
        // Closing writes out what QFile still buffers, so the children find the whole file.
        out.close();
        // Reset for each size, so a ratio compares only loads of the same file.
        double passMs = 0;
        for (const auto &[mode, name] : cases) {
            QList<double> ms, beyond, grown;
            for (int run = 0; run < 3; ++run) {
                const auto values = runChild({QStringLiteral("--load"), mode, file});
                ms << values.value("ms");
                beyond << values.value("beyond_mb");
                grown << values.value("grown_mb");
            }
            if (mode == "pass")
                passMs = median(ms);
            // If the pass takes 5 ms and a case 30 ms, the column shows 6.00; while passMs is 0 it
            // shows a dash. The temporary behind qPrintable lives until printf has returned.
            std::printf("%4lld MB %-34s %10.1f %8s %10.2f %10.1f\n", size / MB, name, median(ms),
                        passMs > 0 ? qPrintable(QString::number(median(ms) / passMs, 'f', 2)) : "-",
                        median(beyond), median(grown));
            std::fflush(stdout);
        }
    }
}

// Microseconds per call of `op` over `count` calls, median of five rounds.
template <typename Op> double perCall(int count, Op op)
{
    // Nothing is reset between rounds: what op captures carries on, so an op that inserts one
    // character in 1,000 calls leaves the store 5,000 characters longer.
    QList<double> rounds;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i)
            op(i);
        // Nanoseconds to microseconds, then shared among the calls: 2,000,000 ns over 1,000 calls
        // is 2 us.
        rounds << timer.nsecsElapsed() / 1e3 / count;
    }
    return median(rounds);
}

// Microseconds per call for one store size. The two "After" fields repeat the first two lookups on
// the store once it has been edited.
struct EditFigures {
    double paragraphStart, paragraphAt, start, middle, end, scattered, backspace,
        paragraphStartAfter, paragraphAtAfter;
};

// Runs all the measurements on one store, in a fixed order: lookups as loaded, then the edits,
// then the lookups again. Moving a step changes the state the later ones work on.
EditFigures edits(qint64 size)
{
    TextStore store(generateText(size));
    EditFigures figures{};
    // A fixed seed draws the same sequence in every run.
    QRandomGenerator random(42);
    // Gathers the lookups' results, and the test near the end reads it, so that the compiler
    // cannot drop the calls as unused.
    qsizetype sum = 0;
    const auto lookUp = [&](double &starts, double &ats) {
        const int paragraphs = int(store.paragraphCount());
        starts =
            perCall(10000, [&](int) { sum += store.paragraphStart(random.bounded(paragraphs)); });
        const int length = int(store.length());
        // bounded() excludes its upper limit, so the + 1 lets the position at the very end be
        // drawn too.
        ats = perCall(10000, [&](int) { sum += store.paragraphAt(random.bounded(length + 1)); });
    };
    lookUp(figures.paragraphStart, figures.paragraphAt);
    // Typed one character after another, as a user types.
    qsizetype at = 0;
    // Here at is still 0 and i restarts with each round, so every round types at positions 0 to
    // 999, before the text of the round before.
    figures.start = perCall(1000, [&](int i) { store.insert(at + i, u"a"); });
    at = store.length() / 2;
    // Unlike at the start, the position itself moves on through the rounds, ending 5,000 past the
    // middle.
    figures.middle = perCall(1000, [&](int) { store.insert(at++, u"a"); });
    figures.end = perCall(1000, [&](int) { store.insert(store.length(), u"a"); });
    // Goes on from where the typing in the middle stopped; the inserts at the end lie behind that
    // position and did not shift it. The 5,000 removals therefore take back exactly the 5,000
    // characters typed there.
    figures.backspace = perCall(1000, [&](int) { store.remove(--at, 1); });
    figures.scattered =
        perCall(1000, [&](int) { store.insert(random.bounded(int(store.length()) + 1), u"a"); });
    lookUp(figures.paragraphStartAfter, figures.paragraphAtAfter);
    if (sum == 42)
        std::printf(" ");
    return figures;
}

void editsTable()
{
    std::printf("\nEdits and lookups, us per call (median of 5 rounds), against the same on a "
                "10 KB store:\n");
    std::printf("%7s %-46s %10s %8s\n", "size", "operation", "us", "x 10 KB");
    // The baseline for the ratio column. The 10 KB rows are measured anew, so their ratios differ
    // from 1 only by the noise between two runs.
    const EditFigures small = edits(10 * KB);
    for (const qint64 size : {10 * KB, 10 * MB, 50 * MB}) {
        const EditFigures f = edits(size);
        const QList<QPair<const char *, QPair<double, double>>> rows{
            {"10,000 paragraphStart, random, as loaded", {f.paragraphStart, small.paragraphStart}},
            {"10,000 paragraphAt, random, as loaded", {f.paragraphAt, small.paragraphAt}},
            {"1,000 inserts typed at the start", {f.start, small.start}},
            {"1,000 inserts typed in the middle", {f.middle, small.middle}},
            {"1,000 inserts typed at the end", {f.end, small.end}},
            {"1,000 backspaces in the middle", {f.backspace, small.backspace}},
            {"1,000 inserts at random places", {f.scattered, small.scattered}},
            {"10,000 paragraphStart, after those edits",
             {f.paragraphStartAfter, small.paragraphStartAfter}},
            {"10,000 paragraphAt, after those edits",
             {f.paragraphAtAfter, small.paragraphAtAfter}}};
        for (const auto &[name, values] : rows)
            std::printf("%4lld %s %-46s %10.3f %8.2f\n", size >= MB ? size / MB : size / KB,
                        size >= MB ? "MB" : "KB", name, values.first, values.first / values.second);
        std::fflush(stdout);
    }
}

// Save's first half both ways: the text handed to the encoder in runs by
// the store, against encoding a whole decoded QString.
void saveTable()
{
    std::printf("\nEncoding 50 MB for Save, ms (median of 3):\n");
    const QByteArray bytes = generateText(50 * MB);
    TextStore store(bytes);
    const QString text = DocumentCodec::decode(bytes);
    QList<double> visited, whole;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        // Creating the encoder and finishing it both fall inside the timed span, as does creating
        // the output array on the other side.
        DocumentCodec::Encoder encoder(store.length());
        store.visit([&](QStringView run) { encoder.feed(run); });
        const QByteArray out = encoder.finish();
        visited << timer.nsecsElapsed() / 1e6;
        timer.restart();
        QByteArray again;
        DocumentCodec::encode(text, again);
        whole << timer.nsecsElapsed() / 1e6;
        // Compared only after both clocks have been read, so the check costs neither figure
        // anything. A mismatch is reported on the error output and the table goes on.
        if (out != bytes || again != bytes)
            std::fprintf(stderr, "encoded bytes differ from the file\n");
    }
    std::printf("  TextStore::visit into DocumentCodec::Encoder: %.1f\n", median(visited));
    std::printf("  DocumentCodec::encode of the decoded QString: %.1f   ratio %.2f\n",
                median(whole), median(visited) / median(whole));
}

// Steps of the undo history on a 50 MB store: the edit, its undo and its
// redo, and what the history and the alignments hold after the edit.
void historyTable()
{
    std::printf("\nUndo history on a 50 MB store, ms (median of 3), and bytes held after the "
                "edit:\n");
    std::printf("%-34s %8s %8s %8s %12s\n", "edit", "edit", "undo", "redo", "held B");
    const QByteArray bytes = generateText(50 * MB);
    QString pasted;
    for (int i = 0; i < 10000; ++i)
        pasted += QStringLiteral("uma linha colada de cem caracteres, mais ou menos, com acentos: "
                                 "ação e pão\n");
    using Edit = std::function<void(EditHistory &, const TextStore &)>;
    // The store is passed as const: an edit can change it only through the history, which is what
    // gets measured.
    const QList<QPair<const char *, Edit>> cases{
        {"centre every paragraph",
         [](EditHistory &h, const TextStore &s) { h.setAlignment(0, s.length(), 4); }},
        {"cut 10 MB in the middle",
         [](EditHistory &h, const TextStore &s) {
             h.removeSelection(s.length() / 2, s.length() / 2 + 10 * MB);
         }},
        {"paste 1 MB of 10,000 lines",
         [&pasted](EditHistory &h, const TextStore &s) {
             h.insertFragment(s.length() / 2, s.length() / 2, pasted);
         }},
        {"type 10,000 characters",
         [](EditHistory &h, const TextStore &s) {
             for (qsizetype at = s.length() / 2, i = 0; i < 10000; ++i, ++at)
                 h.insertText(at, at, u"a");
         }},
        {"1,000 backspaces", [](EditHistory &h, const TextStore &s) {
             // The position stands after the character to delete, hence at - 1, and moves back by
             // one each time.
             for (qsizetype at = s.length() / 2, i = 0; i < 1000; ++i, --at)
                 h.removeChars(at - 1, 1);
         }}};
    for (const auto &[name, edit] : cases) {
        QList<double> edits, undos, redos;
        qsizetype held = 0;
        for (int round = 0; round < 3; ++round) {
            // Each round starts from a fresh store, built before the clock starts. The history is
            // declared last, so it is destroyed before the store and the alignments it was given.
            TextStore store(bytes);
            ParagraphAlignments alignments;
            EditHistory history(store, alignments);
            QElapsedTimer timer;
            timer.start();
            edit(history, store);
            edits << timer.nsecsElapsed() / 1e6;
            // Read before the undo, so it shows the state right after the edit. The table prints
            // the last round's value, not a median.
            held = history.memoryBytes() + alignments.memoryBytes();
            timer.restart();
            // A single undo() is timed, and below it a single redo(), however many calls the edit
            // made.
            history.undo();
            undos << timer.nsecsElapsed() / 1e6;
            timer.restart();
            history.redo();
            redos << timer.nsecsElapsed() / 1e6;
        }
        std::printf("%-34s %8.2f %8.2f %8.2f %12lld\n", name, median(edits), median(undos),
                    median(redos), qlonglong(held));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before the application object, which picks its platform when constructed. A value
    // already set is kept, and the child processes inherit the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // value() returns an empty string for a missing argument, so no count check is needed. A child
    // is called as --load, mode, file.
    if (args.value(1) == "--load")
        return loadCase(args.value(2), args.value(3));
    if (args.value(1) == "--history") {
        historyTable();
        return 0;
    }
    // Lives until main returns, so the test files exist while the children read them, and is then
    // removed with its contents.
    QTemporaryDir dir;
    loads(dir);
    editsTable();
    saveTable();
    historyTable();
    return 0;
}
