// Random side-by-side runs: the text area in the main window and a bare
// QTextEdit with Qt's own layout (same font, wrapping, frame, palette and
// viewport) get the same text and the same random keys, clicks, drags,
// clipboard commands, undo and redo, alignments, font sizes and window sizes.
// After every step the text, caret, anchor, rows per paragraph, scroll bars,
// caret rectangle and painted pixels must agree.
//
// By default a few fixed seeds run (for CI). By hand:
//   scripts/side-by-side.sh 1-200            seeds 1 to 200
//   scripts/side-by-side.sh 50 400           seeds 1 to 50, 400 steps each
// or set the environment directly:
//   VELMORATH_SIDE_SEEDS   "1-200", "4,9,17" or a count ("50" is 1-50)
//   VELMORATH_SIDE_OPS     steps per seed (default: per text kind)
//   VELMORATH_SIDE_KINDS   only text kinds whose name contains this
//   VELMORATH_SIDE_REPLAY  a file written by a failing run (one step a line;
//                          edit it to shorten the run) to run instead
//   VELMORATH_SIDE_SKIP    differences to let through, by the start of their
//                          name ("vertical scroll bar,pixels"), to look past
//                          known ones; "row edges" keeps clicks off the first
//                          line of pixels of a row
//   VELMORATH_SIDE_SETTLE_MS  a wait after each step, to tell a late update
//                          from a wrong one
// A failure names the seed, text kind, step and what differed, lists the
// steps from the start and writes them, with the text loaded first and both
// pictures, to a folder it names.
#include "document/KeptDifferences.h"
#include "document/SideBySideTexts.h"
#include "document/TwinActions.h"
#include "document/tst_documents_fixture.h"
#include "textarea/AreaTwin.h"

#include "textarea/RowBreaker.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// ---- steps ---------------------------------------------------------------

// One step, as written to a replay file: a name and its arguments.
struct Op {
    QString name;
    QList<int> numbers;
    QString text; // typed text or key sequence

    QString line() const
    {
        QStringList parts{name};
        for (int n : numbers)
            parts << QString::number(n);
        if (!text.isEmpty())
            parts << QString::fromLatin1(QUrl::toPercentEncoding(text, "+"));
        return parts.join(QLatin1Char(' '));
    }
    static Op parse(const QString &line)
    {
        const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        Op op{parts.value(0), {}, {}};
        if (op.name == "type" || op.name == "key")
            op.text = QUrl::fromPercentEncoding(parts.value(1).toLatin1());
        else
            for (const QString &part : parts.mid(1))
                op.numbers << part.toInt();
        return op;
    }
};

const char *const Moves[] = {"Left", "Right",  "Up",        "Down",       "Home",      "End",
                             "PgUp", "PgDown", "Ctrl+Left", "Ctrl+Right", "Ctrl+Home", "Ctrl+End"};

// Random steps with the viewport's size at hand for mouse points.
class Steps {
public:
    explicit Steps(quint32 seed) : random_(seed) {}

    Op next(QSize viewport)
    {
        const int r = random_.bounded(100);
        if (r < 18) {
            const QString typed = QStringLiteral("abcde oaeiáéíóúâêôãõçàü \t ,.A1");
            QString text;
            for (int n = 1 + random_.bounded(r < 3 ? 12 : 3); n > 0; --n)
                text += typed.at(random_.bounded(int(typed.size())));
            return {QStringLiteral("type"), {}, text};
        }
        if (r < 50) {
            QString key = QString::fromLatin1(Moves[random_.bounded(int(std::size(Moves)))]);
            if (random_.bounded(3) == 0)
                key = QStringLiteral("Shift+") + key;
            return {QStringLiteral("key"), {}, key};
        }
        if (r < 54)
            return {QStringLiteral("key"), {}, QStringLiteral("Return")};
        if (r < 60)
            return {QStringLiteral("key"), {}, QStringLiteral("Backspace")};
        if (r < 66)
            return {QStringLiteral("key"), {}, QStringLiteral("Del")};
        if (r < 71)
            return point(QStringLiteral("click"), viewport);
        if (r < 73)
            return point(QStringLiteral("shiftclick"), viewport);
        if (r < 76) {
            Op op = point(QStringLiteral("dclick"), viewport);
            lastDouble_ = QPoint(op.numbers[0], op.numbers[1]);
            return op;
        }
        if (r < 79) {
            Op op = point(QStringLiteral("drag"), viewport);
            const Op to = point(QString(), viewport);
            op.numbers << to.numbers;
            return op;
        }
        if (r < 81)
            return {QStringLiteral("copy"), {}, {}};
        if (r < 83)
            return {QStringLiteral("cut"), {}, {}};
        if (r < 85)
            return {QStringLiteral("pasteclip"), {}, {}};
        if (r < 87) {
            const bool large = random_.bounded(4) == 0;
            return {QStringLiteral("paste"),
                    {int(random_.bounded(1 << 30)),
                     large ? 2000 + random_.bounded(60000) : 1 + random_.bounded(80)},
                    {}};
        }
        if (r < 91)
            return {QStringLiteral("undo"), {}, {}};
        if (r < 94)
            return {QStringLiteral("redo"), {}, {}};
        if (r < 96) {
            const int alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            return {QStringLiteral("align"), {alignments[random_.bounded(3)]}, {}};
        }
        if (r < 98) {
            const int sizes[] = {8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24};
            return {QStringLiteral("font"), {sizes[random_.bounded(int(std::size(sizes)))]}, {}};
        }
        return {
            QStringLiteral("resize"), {560 + random_.bounded(660), 400 + random_.bounded(560)}, {}};
    }

private:
    // A press near a recent double click would be Qt's triple click, which
    // depends on the time between them: not something to draw at random.
    Op point(const QString &name, QSize viewport)
    {
        QPoint p(random_.bounded(std::max(1, viewport.width())),
                 random_.bounded(std::max(1, viewport.height())));
        if ((p - lastDouble_).manhattanLength() < 20)
            p.rx() = (p.x() + 40) % std::max(1, viewport.width());
        return {name, {p.x(), p.y()}, {}};
    }

    QRandomGenerator random_;
    QPoint lastDouble_{-100, -100};
};

QList<int> seedsFromEnvironment()
{
    const QString wanted = qEnvironmentVariable("VELMORATH_SIDE_SEEDS");
    if (wanted.isEmpty())
        return {1, 2, 3};
    QList<int> seeds;
    for (const QString &part : wanted.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        if (ends.size() == 2)
            for (int s = ends[0].toInt(); s <= ends[1].toInt(); ++s)
                seeds << s;
        else if (wanted.contains(QLatin1Char(',')))
            seeds << part.toInt();
        else
            for (int s = 1; s <= part.toInt(); ++s)
                seeds << s;
    }
    return seeds;
}

} // namespace

Q_DECLARE_METATYPE(Op)

class TestSideBySide : public QObject {
    Q_OBJECT
    WindowFixture fx;
    QTextEdit *twin = nullptr; // a child of the main window, off its visible part

    RichEdit *area() const { return fx.form->RichE; }

    void makeTwin(const QString &text);
    void apply(const Op &op, QAbstractScrollArea *edit);
    void settle();
    QString compare(bool wholeText, QImage *mine, QImage *theirs);
    static QString comparePixels(const QImage &mine, const QImage &theirs, QImage *marked);
    QRect areaCaret() const;
    void offRowEdges(Op &op) const;

private slots:
    void initTestCase() { QApplication::setCursorFlashTime(0); }
    void init() { QVERIFY(fx.start()); }
    void cleanup()
    {
        delete twin;
        twin = nullptr;
        fx.stop();
    }

    void sameAsQt_data();
    void sameAsQt();
};

// A bare QTextEdit set up as the area is, in the same window so that both
// can take the focus (the caret and the selection are painted only then).
void TestSideBySide::makeTwin(const QString &text)
{
    twin = new QTextEdit(fx.form.get());
    twin->setObjectName(QStringLiteral("twin"));
    // Its horizontal scroll bar stays off (AreaTwin.h).
    setUpAsArea(*twin, *area());
    twin->setGeometry(QRect(QPoint(-4000, -4000), area()->size()));
    twin->setPlainText(text);
    area()->setPlainText(text);
    twin->show();
}

void TestSideBySide::settle()
{
    QCoreApplication::processEvents();
    // The area's rows counted now rather than waited for: the comparison is
    // with the rows counted, wherever they were counted. Counts that show
    // the scroll bar narrow the area, which counts again; the area hears of
    // the last counts as counting ends.
    RowCounter &counter = area()->rowCounter();
    QSignalSpy done(&counter, &RowCounter::countingDone);
    const bool counting = !counter.allCounted();
    for (int i = 0; i < 6 && !counter.allCounted(); ++i) {
        counter.countNow(0, area()->store().paragraphCount() - 1);
        QCoreApplication::processEvents();
    }
    QVERIFY(counter.allCounted());
    if (counting)
        QTRY_VERIFY(!done.isEmpty());
    // Rows a paint counted reach the scroll bar after it.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Qt lays a large text out in steps on a timer and guesses the scroll
    // bar's range meanwhile; the comparison is with the finished layout.
    twin->document()->documentLayout()->documentSize();
    // Its scroll bars as they end up once it is done (finishing the layout
    // by hand does not tell them).
    QMetaObject::invokeMethod(twin, "_q_adjustScrollbars", Qt::DirectConnection);
    QCoreApplication::processEvents();
    // To tell a late update from a wrong one by hand.
    if (const int ms = qEnvironmentVariableIntValue("VELMORATH_SIDE_SETTLE_MS"))
        QTest::qWait(ms);
}

void TestSideBySide::apply(const Op &op, QAbstractScrollArea *edit)
{
    const bool mine = edit == area();
    QWidget *viewport = edit->viewport();
    const auto at = [&](int i) { return QPoint(op.numbers.value(i), op.numbers.value(i + 1)); };
    edit->setFocus();
    if (op.name == "type") {
        // As a keyboard sends them: Latin-1 letters have their own key codes.
        for (QChar c : op.text) {
            const Qt::Key key =
                c == QLatin1Char('\t') ? Qt::Key_Tab : Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Click, edit, key, QString(c), Qt::NoModifier);
        }
    } else if (op.name == "key") {
        const QKeyCombination key = QKeySequence::fromString(op.text)[0];
        QTest::keyClick(edit, key.key(), key.keyboardModifiers());
    } else if (op.name == "click" || op.name == "shiftclick") {
        QTest::mouseClick(viewport, Qt::LeftButton,
                          op.name == "click" ? Qt::NoModifier : Qt::ShiftModifier, at(0));
    } else if (op.name == "dclick") {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at(0));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at(0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(0));
    } else if (op.name == "drag") {
        // A press on selected text would start dragging the text instead.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at(0));
        if (mine ? area()->hasSelection() : twin->textCursor().hasSelection())
            return;
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(0));
        QTest::mouseMove(viewport, (at(0) + at(2)) / 2);
        QTest::mouseMove(viewport, at(2));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(2));
    } else if (op.name == "shiftdrag") {
        // Replays only: the random runs keep the operations they had.
        QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier, at(0));
        QTest::mouseMove(viewport, (at(0) + at(2)) / 2);
        QTest::mouseMove(viewport, at(2));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier, at(2));
    } else if (op.name == "copy" || op.name == "cut") {
        const Qt::Key key = op.name == "copy" ? Qt::Key_C : Qt::Key_X;
        if (mine) {
            QTest::keyClick(edit, key, Qt::ControlModifier);
        } else if (key == Qt::Key_C) {
            // The twin sits in the main window only to share its focus; the
            // window takes its own Ctrl+C and Ctrl+X (the program's Copiar
            // and Recortar) from any widget in it, so the twin is given what
            // a bare QTextEdit does with those keys.
            twin->copy();
        } else {
            twin->cut();
        }
    } else if (op.name == "paste" || op.name == "pasteclip") {
        if (op.name == "paste")
            QGuiApplication::clipboard()->setText(
                pasteText(op.numbers.value(0), op.numbers.value(1)));
        if (mine)
            area()->paste();
        else
            twin->paste();
    } else if (op.name == "undo") {
        QTest::keySequence(edit, QKeySequence::Undo);
    } else if (op.name == "redo") {
        QTest::keySequence(edit, QKeySequence::Redo);
    } else if (op.name == "align") {
        if (mine) {
            area()->setAlignment(op.numbers.value(0));
        } else {
            QTextBlockFormat format;
            format.setAlignment(Qt::Alignment(op.numbers.value(0)));
            twin->textCursor().mergeBlockFormat(format);
        }
    } else if (op.name == "font") {
        if (mine) {
            QFont font = area()->font();
            font.setPointSize(op.numbers.value(0));
            area()->setFont(font);
        } else {
            edit->setFont(RowBreaker::engineFont(area()->font()));
        }
    } else if (op.name == "resize") {
        if (mine) {
            const QSize wanted(op.numbers.value(0), op.numbers.value(1));
            fx.form->resize(wanted);
            QElapsedTimer waited;
            waited.start();
            while (fx.form->size() != wanted && waited.elapsed() < 2000)
                QTest::qWait(5);
            QCoreApplication::processEvents();
        } else {
            edit->resize(area()->size());
        }
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step: ") + op.line()));
    }
}

// A click on the first line of pixels of a row, moved one lower (by hand,
// to look past a known difference there).
void TestSideBySide::offRowEdges(Op &op) const
{
    if (!op.name.contains(QLatin1String("click")) && !op.name.endsWith(QLatin1String("drag")))
        return;
    const qreal row = area()->rowView().rowHeight();
    const qreal margin = RowView::Margin;
    for (int i = 1; i < op.numbers.size(); i += 2) {
        const qreal y = op.numbers[i] + twin->verticalScrollBar()->value() - margin;
        if (y >= 0 && std::fmod(y, row) < 1)
            ++op.numbers[i];
    }
}

QRect TestSideBySide::areaCaret() const
{
    return area()->cursorRect();
}

namespace {

// By hand, differences already known can be let through to find others.
bool skipping(const QString &what)
{
    static const QStringList skipped =
        qEnvironmentVariable("VELMORATH_SIDE_SKIP").split(QLatin1Char(','), Qt::SkipEmptyParts);
    return std::any_of(skipped.begin(), skipped.end(),
                       [&](const QString &skip) { return what.startsWith(skip); });
}

template <typename T> QString differ(const char *what, const T &mine, const T &theirs)
{
    QString a, b;
    QDebug(&a).nospace().noquote() << mine;
    QDebug(&b).nospace().noquote() << theirs;
    return QStringLiteral("%1: area %2, Qt %3").arg(QLatin1String(what), a, b);
}

} // namespace

// The first thing that differs, or nothing. Pictures are grabbed only when
// everything else agrees.
QString TestSideBySide::compare(bool wholeText, QImage *mine, QImage *theirs)
{
    const auto checks = [](const char *what) { return !skipping(QString::fromLatin1(what)); };
    const TextStore &ours = area()->store();
    QTextDocument *qts = twin->document();
    if (ours.length() != qts->characterCount() - 1 && checks("characters"))
        return differ("characters", ours.length(), qsizetype(qts->characterCount() - 1));
    if (wholeText && checks("text") && area()->toPlainText() != twin->toPlainText()) {
        const QString a = area()->toPlainText(), b = twin->toPlainText();
        int at = 0;
        while (at < a.size() && a.at(at) == b.at(at))
            ++at;
        return QStringLiteral("text from %1: area \"%2\", Qt \"%3\"")
            .arg(at)
            .arg(a.mid(at, 30), b.mid(at, 30));
    }
    const QTextCursor b = twin->textCursor();
    if (area()->position() != b.position() && checks("caret position"))
        return differ("caret position", area()->position(), qsizetype(b.position()));
    if (area()->anchor() != b.anchor() && checks("anchor"))
        return differ("anchor", area()->anchor(), qsizetype(b.anchor()));
    if (ours.paragraphCount() != qts->blockCount() && checks("paragraphs"))
        return differ("paragraphs", ours.paragraphCount(), qsizetype(qts->blockCount()));
    RowCounter &counter = area()->rowCounter();
    QTextBlock y = qts->begin();
    for (qsizetype p = 0; p < ours.paragraphCount() && y.isValid(); ++p, y = y.next()) {
        const int rows = counter.rowsOf(p);
        if (rows != y.layout()->lineCount() && checks("rows"))
            return differ(qPrintable(QStringLiteral("rows of paragraph %1 (%2 characters)")
                                         .arg(p)
                                         .arg(ours.paragraphLength(p))),
                          rows, y.layout()->lineCount());
        // A long paragraph's rows are broken again only in part after an
        // edit: where each starts.
        if (ours.paragraphLength(p) >= RowCounter::DefaultLongParagraph && checks("row starts")) {
            const std::vector<RowCounter::Row> starts = counter.rows(p, 0, rows);
            for (int i = 0; i < rows && i < int(starts.size()); ++i) {
                if (starts[size_t(i)].start != y.layout()->lineAt(i).textStart())
                    return differ(
                        qPrintable(QStringLiteral("start of row %1 of paragraph %2").arg(i).arg(p)),
                        starts[size_t(i)].start, y.layout()->lineAt(i).textStart());
            }
        }
    }
    if (area()->viewport()->size() != twin->viewport()->size() && checks("viewport size"))
        return differ("viewport size", area()->viewport()->size(), twin->viewport()->size());
    const auto range = [](QScrollBar *bar) {
        return QStringLiteral("%1..%2 at %3")
            .arg(bar->minimum())
            .arg(bar->maximum())
            .arg(bar->value());
    };
    QScrollBar *ourBar = area()->verticalScrollBar(), *qtsBar = twin->verticalScrollBar();
    if (range(ourBar) != range(qtsBar) && checks("vertical scroll bar"))
        return differ("vertical scroll bar", range(ourBar), range(qtsBar));
    // The twin's horizontal bar stays hidden (see makeTwin): its place is
    // what shows.
    ourBar = area()->horizontalScrollBar(), qtsBar = twin->horizontalScrollBar();
    if ((ourBar->isVisible() || ourBar->value() != qtsBar->value()) &&
        checks("horizontal scroll bar"))
        return differ("horizontal scroll bar", range(ourBar), range(qtsBar));
    if (areaCaret() != twin->cursorRect() && checks("caret rectangle"))
        return differ("caret rectangle", areaCaret(), twin->cursorRect());

    // Each painted with the focus, so with its caret and selection.
    twin->setFocus();
    *theirs = twin->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    area()->setFocus();
    *mine = area()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return checks("pixels") ? comparePixels(*mine, *theirs, nullptr) : QString();
}

// A glyph's ink that passes the document margin may be clipped by one and
// not the other, and a selection's edge may round to the next pixel: a line
// of pixels may differ in two pixels. A row painted elsewhere or not at all
// differs in dozens.
QString TestSideBySide::comparePixels(const QImage &mine, const QImage &theirs, QImage *marked)
{
    if (mine.size() != theirs.size())
        return differ("picture size", mine.size(), theirs.size());
    constexpr int FewPerLine = 2;
    int lines = 0, first = -1, worst = 0;
    for (int y = 0; y < mine.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(mine.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(theirs.constScanLine(y));
        if (std::equal(p, p + mine.width(), q))
            continue;
        int count = 0;
        for (int x = 0; x < mine.width(); ++x) {
            if (p[x] == q[x])
                continue;
            ++count;
            if (marked)
                marked->setPixel(x, y, qRgb(255, 0, 0));
        }
        if (count > FewPerLine) {
            ++lines;
            worst = std::max(worst, count);
            if (first < 0)
                first = y;
        }
    }
    if (lines == 0)
        return {};
    return QStringLiteral("pixels: %1 lines of pixels differ from y=%2, at most %3 pixels on one")
        .arg(lines)
        .arg(first)
        .arg(worst);
}

namespace {

// Where the area still differs from Qt in these runs, not yet mended: the
// run and the step it shows at.
const char *knownDifference(const char *run, int step)
{
    static const struct {
        const char *run;
        int step;
        const char *reason;
    } known[] = {
        {"accented lines, seed 1", 440,
         "Shift+Page Up after an undo: the area pages from another x than Qt's cursor keeps"},
        {"just over long, seed 1", 125,
         "a selection's edge in a long paragraph painted a pixel off Qt's along one row"},
        {"cut-after-a-row-whose-tab-passes-the-edge.txt", 279,
         "after the cut one row's glyphs are placed a fraction of a pixel off Qt's"},
        {"page-up-past-a-row-ending-in-a-tab.txt", 163,
         "Page Up past a row ending in a tab stops rows short of where Qt's cursor goes"},
    };
    for (const auto &k : known)
        if (qstrcmp(run, k.run) == 0 && step == k.step)
            return k.reason;
    return nullptr;
}

// A replay file: the kind and seed of its text, and the steps.
bool readReplay(const QString &path, QString &kind, int &seed, QList<Op> &ops)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("# kind ")))
            kind = line.mid(7).trimmed();
        else if (line.startsWith(QLatin1String("# seed ")))
            seed = line.mid(7).toInt();
        else if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            ops << Op::parse(line.trimmed());
    }
    return true;
}

} // namespace

void TestSideBySide::sameAsQt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("seed");
    QTest::addColumn<QList<Op>>("replay");
    const QString replayFile = qEnvironmentVariable("VELMORATH_SIDE_REPLAY");
    if (!replayFile.isEmpty()) {
        QString kind;
        int seed = 0;
        QList<Op> ops;
        QVERIFY2(readReplay(replayFile, kind, seed, ops), qPrintable(replayFile));
        QTest::newRow("replay") << kind << seed << ops;
        return;
    }
    const QString only = qEnvironmentVariable("VELMORATH_SIDE_KINDS");
    for (const Kind &kind : Kinds) {
        if (!QString::fromLatin1(kind.name).contains(only))
            continue;
        for (int seed : seedsFromEnvironment())
            QTest::addRow("%s, seed %d", kind.name, seed)
                << QString::fromLatin1(kind.name) << seed << QList<Op>{};
    }
    // Shortened runs of other seeds that once differed, kept as they are.
    if (!only.isEmpty() || qEnvironmentVariableIsSet("VELMORATH_SIDE_SEEDS"))
        return;
    const QDir replays(QFINDTESTDATA("fixtures/side-by-side"));
    for (const QString &name : replays.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QString kind;
        int seed = 0;
        QList<Op> ops;
        QVERIFY2(readReplay(replays.filePath(name), kind, seed, ops), qPrintable(name));
        QTest::addRow("%s", qPrintable(name)) << kind << seed << ops;
    }
}

void TestSideBySide::sameAsQt()
{
    QFETCH(QString, kind);
    QFETCH(int, seed);
    QFETCH(QList<Op>, replay);
    makeTwin(textOf(kind, quint32(seed)));
    QGuiApplication::clipboard()->setText(QStringLiteral("inicial"));
    int steps = replay.size();
    if (replay.isEmpty()) {
        steps = qEnvironmentVariableIntValue("VELMORATH_SIDE_OPS");
        for (const Kind &k : Kinds)
            if (steps <= 0 && kind == QLatin1String(k.name))
                steps = k.steps;
    }
    Steps random{quint32(seed) ^ stableHash(kind)};
    QList<Op> done;
    settle();
    for (int step = 0; step <= steps; ++step) {
        if (step > 0) {
            done << (replay.isEmpty() ? random.next(twin->viewport()->size()) : replay[step - 1]);
            if (replay.isEmpty() && skipping(QStringLiteral("row edges")))
                offRowEdges(done.last());
            apply(done.last(), area());
            apply(done.last(), twin);
            settle();
            if (QTest::currentTestFailed())
                return;
            // After a new font or width Qt lays a large text out again in the
            // background and meanwhile guesses its height, clamping the view
            // to the guess; the area knows its height at once and keeps the
            // view where it was, clamped to the real height. That difference
            // is meant: the twin is put where the area is, same range given.
            QScrollBar *ours = area()->verticalScrollBar(), *qts = twin->verticalScrollBar();
            if ((done.last().name == "font" || done.last().name == "resize") &&
                ours->maximum() == qts->maximum())
                qts->setValue(ours->value());
        }
        QImage mine, theirs;
        const QString difference = compare(step % 20 == 0 || step == steps, &mine, &theirs);
        if (difference.isEmpty())
            continue;
        QTemporaryDir out(QDir::temp().filePath(QStringLiteral("velmorath-side-XXXXXX")));
        out.setAutoRemove(false);
        QStringList lines{QStringLiteral("# kind ") + kind, QStringLiteral("# seed %1").arg(seed),
                          QStringLiteral("# differed after the last step: ") + difference};
        for (const Op &op : done)
            lines << op.line();
        QFile file(out.filePath(QStringLiteral("replay.txt")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Text))
            file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        QFile loaded(out.filePath(QStringLiteral("text.txt")));
        if (loaded.open(QIODevice::WriteOnly))
            loaded.write(textOf(kind, quint32(seed)).toUtf8());
        if (!mine.isNull()) {
            QImage marked = mine.copy();
            comparePixels(mine, theirs, &marked);
            mine.save(out.filePath(QStringLiteral("area.png")));
            theirs.save(out.filePath(QStringLiteral("qt.png")));
            marked.save(out.filePath(QStringLiteral("marked.png")));
        }
        const QString where =
            kind + QStringLiteral(", seed ") + QString::number(seed) + QStringLiteral(", step ") +
            QString::number(step) + QStringLiteral(" (") +
            (step > 0 ? done.last().line() : QStringLiteral("loaded")) + QStringLiteral("): ");
        QString context;
        QDebug(&context).nospace()
            << "\n(area: caret " << area()->position() << " anchor " << area()->anchor() << " at "
            << areaCaret() << ", scrolled " << area()->verticalScrollBar()->value()
            << "; Qt: caret " << twin->textCursor().position() << " anchor "
            << twin->textCursor().anchor() << " at " << twin->cursorRect() << ", scrolled "
            << twin->verticalScrollBar()->value() << ")";
        const QString kept = keptDifference(twin, area()->rowView().rowHeight());
        if (!kept.isEmpty())
            QEXPECT_FAIL("", qPrintable(where + difference + QStringLiteral(" (") + kept + ')'),
                         Abort);
        else if (const char *reason = knownDifference(QTest::currentDataTag(), step))
            QEXPECT_FAIL("", reason, Abort);
        QVERIFY2(false, qPrintable(where + difference + context +
                                   QStringLiteral("\nsteps from the start, written to ") +
                                   file.fileName() +
                                   QStringLiteral(" (run it again with "
                                                  "VELMORATH_SIDE_REPLAY=that file):\n") +
                                   lines.mid(3).join(QLatin1Char('\n'))));
    }
}

VELMORATH_TEST_MAIN(TestSideBySide)
#include "tst_sidebyside.moc"
