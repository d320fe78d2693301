// The text area of our own beside a bare QTextEdit set up alike (plain
// text, wrapped at its width at word boundaries or anywhere, the same font,
// frame, palette and size), both in one window so that either can take the
// focus. Each gets the same keys, clicks, drags, clipboard commands, undo
// and redo, alignments, font sizes and sizes; after every step the text,
// caret, anchor, scroll bar, caret rectangle and painted pixels must agree.
//
// A few fixed seeds run by default; VELMORATH_TWIN_SEEDS ("1-50", "4,9")
// and VELMORATH_TWIN_STEPS choose others by hand, VELMORATH_TWIN_TRACE
// prints each step, VELMORATH_TWIN_PICTURES names a folder for the two
// pictures of a difference.
#include "document/KeptDifferences.h"
#include "document/SideBySideTexts.h"
#include "textarea/AreaTwin.h"
#include "textarea/RowBreaker.h"
#include "textarea/TextArea.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

using namespace velmorath;
using namespace velmorath::test;

namespace {

struct Step {
    QString name;
    QList<int> numbers;
    QString text;

    QString line() const
    {
        QStringList parts{name};
        for (int n : numbers)
            parts << QString::number(n);
        if (!text.isEmpty())
            parts << QLatin1Char('"') + text + QLatin1Char('"');
        return parts.join(QLatin1Char(' '));
    }
};

const char *const Keys[] = {"Left",      "Right",          "Up",       "Down",        "Home",
                            "End",       "PgUp",           "PgDown",   "Ctrl+Left",   "Ctrl+Right",
                            "Ctrl+Home", "Ctrl+End",       "Return",   "Backspace",   "Del",
                            "Ctrl+Z",    "Ctrl+Y",         "Ctrl+A",   "Ctrl+X",      "Ctrl+C",
                            "Ctrl+V",    "Ctrl+Backspace", "Ctrl+Del", "Shift+Return"};

class Steps {
public:
    explicit Steps(quint32 seed) : random_(seed) {}

    Step next(QSize viewport)
    {
        const int r = random_.bounded(100);
        if (r < 20) {
            const QString typed = QStringLiteral("abcde oaeiáéíóúâêôãõçàü \t ,.A1");
            QString text;
            for (int n = 1 + random_.bounded(r < 3 ? 12 : 3); n > 0; --n)
                text += typed.at(random_.bounded(int(typed.size())));
            return {QStringLiteral("type"), {}, text};
        }
        if (r < 68) {
            QString key = QString::fromLatin1(Keys[random_.bounded(int(std::size(Keys)))]);
            if (random_.bounded(3) == 0 && !key.startsWith(QLatin1String("Ctrl+")))
                key = QStringLiteral("Shift+") + key;
            return {QStringLiteral("key"), {}, key};
        }
        if (r < 76)
            return point(QStringLiteral("click"), viewport);
        if (r < 79)
            return point(QStringLiteral("shiftclick"), viewport);
        if (r < 84)
            return point(QStringLiteral("dclick"), viewport);
        if (r < 89) {
            Step step = point(QStringLiteral("drag"), viewport);
            step.numbers << point({}, viewport).numbers;
            return step;
        }
        if (r < 92)
            return {QStringLiteral("paste"),
                    {int(random_.bounded(1 << 30)), 1 + random_.bounded(200)},
                    {}};
        if (r < 95) {
            const int alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            return {QStringLiteral("align"), {alignments[random_.bounded(3)]}, {}};
        }
        if (r < 97) {
            const int sizes[] = {8, 9, 10, 12, 14, 18, 24};
            return {QStringLiteral("font"), {sizes[random_.bounded(int(std::size(sizes)))]}, {}};
        }
        return {
            QStringLiteral("resize"), {300 + random_.bounded(500), 150 + random_.bounded(400)}, {}};
    }

private:
    Step point(const QString &name, QSize viewport)
    {
        return {name,
                {int(random_.bounded(std::max(1, viewport.width()))),
                 int(random_.bounded(std::max(1, viewport.height())))},
                {}};
    }

    QRandomGenerator random_;
};

QString pasted(int seed, int characters)
{
    QRandomGenerator random{quint32(seed)};
    QString text = shortLines(random, 1 + characters / 40);
    return text.left(characters);
}

template <typename T> QString differ(const char *what, const T &mine, const T &theirs)
{
    QString a, b;
    QDebug(&a).nospace().noquote() << mine;
    QDebug(&b).nospace().noquote() << theirs;
    return QStringLiteral("%1: area %2, Qt %3").arg(QLatin1String(what), a, b);
}

// A glyph's ink that passes the margin may be clipped by one and not the
// other: a line of pixels may differ in two pixels, a misplaced row in many.
QString comparePixels(const QImage &mine, const QImage &theirs)
{
    if (mine.size() != theirs.size())
        return differ("picture size", mine.size(), theirs.size());
    for (int y = 0; y < mine.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(mine.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(theirs.constScanLine(y));
        int count = 0;
        for (int x = 0; x < mine.width(); ++x)
            count += p[x] != q[x];
        if (count > 2)
            return QStringLiteral("pixels differ from y=%1 (%2 on that line)").arg(y).arg(count);
    }
    return {};
}

QList<int> seeds()
{
    const QString wanted = qEnvironmentVariable("VELMORATH_TWIN_SEEDS");
    if (wanted.isEmpty())
        return {1, 2, 3};
    QList<int> list;
    for (const QString &part : wanted.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        for (int s = ends[0].toInt(); s <= ends.value(1, ends[0]).toInt(); ++s)
            list << s;
    }
    return list;
}

} // namespace

class TestTextAreaTwin : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    TextArea *area = nullptr;
    QTextEdit *twin = nullptr;

    void apply(const Step &step, QAbstractScrollArea *edit);
    QString compare();
    void waitForCounts();
    void excuseQtsEstimate();

private slots:
    void initTestCase() { QApplication::setCursorFlashTime(0); }
    void init();
    void cleanup() { window.reset(); }

    void sameAsQt_data();
    void sameAsQt();
};

void TestTextAreaTwin::init()
{
    window = std::make_unique<QWidget>();
    window->resize(560, 420);
    area = new TextArea(window.get());
    area->setFont(areaFont());
    area->setGeometry(0, 0, 536, 300);
    twin = new QTextEdit(window.get());
    setUpAsArea(*twin, *area);
    twin->setGeometry(QRect(QPoint(-4000, -4000), area->size()));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Qt's control pastes from a clipboard nobody owns by crashing.
    QGuiApplication::clipboard()->setText(QStringLiteral("início\nfim"));
}

void TestTextAreaTwin::waitForCounts()
{
    // Counted now rather than waited for: the comparison is with the rows
    // counted, wherever they were counted. Counts that show the scroll bar
    // narrow the area, which counts again; the area hears of the last
    // counts as counting ends.
    RowCounter &counter = area->rowCounter();
    QSignalSpy done(&counter, &RowCounter::countingDone);
    QCoreApplication::processEvents();
    const bool counting = !counter.allCounted();
    for (int i = 0; i < 6 && !counter.allCounted(); ++i) {
        counter.countNow(0, area->store().paragraphCount() - 1);
        QCoreApplication::processEvents();
    }
    QVERIFY(counter.allCounted());
    if (counting)
        QTRY_VERIFY(!done.isEmpty());
    // Rows a paint counted reach the scroll bar after it.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// While Qt lays a text out again after a font or size change, its scroll
// bar's range follows an estimate of the text's height, and may cut the
// view's place short of where the finished text allows. The area keeps its
// place, cut only at the real height. Where that is all that differs, the twin goes
// where the area is, and the run goes on.
void TestTextAreaTwin::excuseQtsEstimate()
{
    twin->document()->documentLayout()->documentSize();
    QMetaObject::invokeMethod(twin, "_q_adjustScrollbars", Qt::DirectConnection);
    QScrollBar *ours = area->verticalScrollBar(), *qts = twin->verticalScrollBar();
    if (ours->maximum() == qts->maximum() && qts->value() < ours->value())
        qts->setValue(ours->value());
}

void TestTextAreaTwin::apply(const Step &step, QAbstractScrollArea *edit)
{
    QWidget *viewport = edit->viewport();
    const auto at = [&](int i) { return QPoint(step.numbers.value(i), step.numbers.value(i + 1)); };
    edit->setFocus();
    if (step.name == "type") {
        for (QChar c : step.text) {
            const Qt::Key key =
                c == QLatin1Char('\t') ? Qt::Key_Tab : Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Click, edit, key, QString(c), Qt::NoModifier);
        }
    } else if (step.name == "key") {
        const QKeyCombination key = QKeySequence::fromString(step.text)[0];
        QTest::keyClick(edit, key.key(), key.keyboardModifiers());
    } else if (step.name == "click" || step.name == "shiftclick") {
        QTest::mouseClick(viewport, Qt::LeftButton,
                          step.name == "click" ? Qt::NoModifier : Qt::ShiftModifier, at(0));
    } else if (step.name == "dclick") {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at(0));
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, at(0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(0));
        // Not a triple click with what follows.
        QTest::qWait(QApplication::doubleClickInterval() + 10);
    } else if (step.name == "drag") {
        // A press on selected text would start dragging the text instead.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at(0));
        QTest::mousePress(viewport, Qt::LeftButton, {}, at(0));
        QTest::mouseMove(viewport, (at(0) + at(2)) / 2);
        QTest::mouseMove(viewport, at(2));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at(2));
    } else if (step.name == "paste") {
        QGuiApplication::clipboard()->setText(pasted(step.numbers.value(0), step.numbers.value(1)));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (step.name == "align") {
        if (edit == area) {
            area->setAlignment(step.numbers.value(0));
        } else {
            QTextBlockFormat format;
            format.setAlignment(Qt::Alignment(step.numbers.value(0)));
            twin->textCursor().mergeBlockFormat(format);
        }
    } else if (step.name == "font") {
        QFont font = area->font();
        font.setPointSize(step.numbers.value(0));
        if (edit == area)
            area->setFont(font);
        else
            twin->setFont(RowBreaker::engineFont(font));
    } else if (step.name == "resize") {
        edit->resize(step.numbers.value(0), step.numbers.value(1));
    }
}

QString TestTextAreaTwin::compare()
{
    QCoreApplication::processEvents();
    QString raw = twin->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (area->store().text() != raw) {
        const QString a = area->store().text(), b = raw;
        int at = 0;
        while (at < a.size() && at < b.size() && a.at(at) == b.at(at))
            ++at;
        return QStringLiteral("text from %1: area \"%2\", Qt \"%3\"")
            .arg(at)
            .arg(a.mid(at, 30), b.mid(at, 30));
    }
    const QTextCursor cursor = twin->textCursor();
    if (area->position() != cursor.position())
        return differ("caret", area->position(), qsizetype(cursor.position()));
    if (area->anchor() != cursor.anchor())
        return differ("anchor", area->anchor(), qsizetype(cursor.anchor()));
    twin->document()->documentLayout()->documentSize();
    QMetaObject::invokeMethod(twin, "_q_adjustScrollbars", Qt::DirectConnection);
    const auto range = [](QScrollBar *bar) {
        return QStringLiteral("%1..%2 at %3")
            .arg(bar->minimum())
            .arg(bar->maximum())
            .arg(bar->value());
    };
    if (range(area->verticalScrollBar()) != range(twin->verticalScrollBar()))
        return differ("scroll bar", range(area->verticalScrollBar()),
                      range(twin->verticalScrollBar()));
    if (area->cursorRect() != twin->cursorRect())
        return differ("caret rectangle", area->cursorRect(), twin->cursorRect());
    twin->setFocus();
    const QImage theirs = twin->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    area->setFocus();
    const QImage mine = area->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString difference = comparePixels(mine, theirs);
    // By hand: both pictures of a difference, to look at.
    const QString folder = qEnvironmentVariable("VELMORATH_TWIN_PICTURES");
    if (!difference.isEmpty() && !folder.isEmpty()) {
        mine.save(folder + QStringLiteral("/area.png"));
        theirs.save(folder + QStringLiteral("/qt.png"));
    }
    return difference;
}

void TestTextAreaTwin::sameAsQt_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("seed");
    for (const Kind &kind : Kinds) {
        for (int seed : seeds())
            QTest::addRow("%s, seed %d", kind.name, seed) << QString::fromLatin1(kind.name) << seed;
    }
}

void TestTextAreaTwin::sameAsQt()
{
    QFETCH(QString, kind);
    QFETCH(int, seed);
    const QString text = textOf(kind, quint32(seed));
    area->setPlainText(text);
    twin->setPlainText(text);
    waitForCounts();
    QString first = compare();
    QVERIFY2(first.isEmpty(), qPrintable(QStringLiteral("after loading: ") + first));
    Steps steps{quint32(seed)};
    const int count = qEnvironmentVariableIsSet("VELMORATH_TWIN_STEPS")
                          ? qEnvironmentVariableIntValue("VELMORATH_TWIN_STEPS")
                          : 150;
    QStringList done;
    for (int i = 0; i < count; ++i) {
        const Step step = steps.next(area->viewport()->size());
        done << step.line();
        if (qEnvironmentVariableIsSet("VELMORATH_TWIN_TRACE"))
            qDebug().noquote() << i << step.line();
        apply(step, twin);
        apply(step, area);
        waitForCounts();
        if (step.name == "font" || step.name == "resize")
            excuseQtsEstimate();
        const QString difference = compare();
        if (qEnvironmentVariableIsSet("VELMORATH_TWIN_TRACE"))
            qDebug() << "  scroll" << area->verticalScrollBar()->value()
                     << twin->verticalScrollBar()->value() << area->rowCounter().totalRows()
                     << area->rowView().height() << area->viewport()->size();
        const QString kept = keptDifference(twin, area->rowView().rowHeight());
        if (!difference.isEmpty() && !kept.isEmpty())
            QEXPECT_FAIL("", qPrintable(difference + QStringLiteral(" (") + kept + ')'), Abort);
        if (!difference.isEmpty())
            QFAIL(qPrintable(QStringLiteral("step %1: %2\nsteps:\n  %3")
                                 .arg(i)
                                 .arg(difference, done.join(QStringLiteral("\n  ")))));
    }
}

QTEST_MAIN(TestTextAreaTwin)
#include "tst_textareatwin.moc"
