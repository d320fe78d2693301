// What a screen reader reads and edits of the text area, against what Qt's
// accessible gives for a bare QTextEdit set up alike (plain text, wrapped at
// its width at word boundaries or anywhere, the same font, frame and size)
// holding the same text: text, boundaries of every kind, places on screen,
// offsets at points, selections, attributes, edits with their undo, and the
// events that typing, deleting, pasting and selecting send.
//
// Events reach an update handler only while a reader listens: the test runs
// on an accessibility bus of its own (tests/CMakeLists.txt).
#include "textarea/AreaTwin.h"
#include "textarea/RowBreaker.h"
#include "textarea/TextArea.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// One paragraph longer than 32,768 characters, so that the offsets around that mark in offsetsOf()
// fall inside it, then a short second one. The loop stops at the first sentence that brings the
// text to 40,000 characters or more, so the exact length is not round. Tests take it from the text
// and not from a constant.
QString longParagraph()
{
    QString text;
    for (int i = 0; text.size() < 40000; ++i) {
        text += QStringLiteral("Frase %1 com acentuação, vírgulas e pontos").arg(i);
        // Sentences 3, 10, 17 and so on end in a question mark and two spaces, the rest in a full
        // stop and one, so that sentence boundaries meet both endings and a doubled space.
        text += i % 7 == 3 ? QStringLiteral("?  ") : QStringLiteral(". ");
    }
    return text + QStringLiteral("\nFim do texto.");
}

// Pairs of a row's name and its text in UTF-8. The name is what travels through the data table;
// textNamed() turns it back into the text, so a new pair here becomes a row of both the reading
// and the placing test.
const char *const Texts[][2] = {
    {"accented words", "Ação é útil; à noite, vovó lê o jornal.\nCoração partido? Não! Açúcar "
                       "e café... São Paulo, 3,5 km."},
    {"tabs", "col1\tcol2\t\tcol3\n\tlinha recuada com tab\t\nfim\t"},
    {"empty paragraphs", "primeiro\n\n\núltimo parágrafo\n"},
    {"wrapped rows",
     "Uma linha longa que passa da largura da área e quebra em várias linhas na tela, com "
     "palavras    e espaços    seguidos e umapalavramuitolongaquenãocabeemlinhanenhumadaáreaeé"
     "quebradaemqualquerlugarsemespaçonenhumatéofim. Depois disso, mais texto."},
    {"line separators", "um\u2028dois três\u2028\u2028quatro cinco\nseis\u2028"},
    {"empty", ""},
};

// The long paragraph is built on demand and is not in Texts, so its name is tried first. A name
// found in neither place gives an empty string, which a test would take for the empty text without
// complaint: the names in the data functions must match these.
QString textNamed(const QString &name)
{
    if (name == QLatin1String("long paragraph"))
        return longParagraph();
    for (const auto &text : Texts) {
        if (name == QLatin1String(text[0]))
            return QString::fromUtf8(text[1]);
    }
    return {};
}

// The offsets to ask about: all of a short text, a sample of a long one
// with the places where the counter breaks long paragraphs in parts.
QList<int> offsetsOf(int length)
{
    QList<int> offsets;
    // A text of up to 2,000 characters is asked about at each offset, its end included. A longer
    // one is sampled at 0, 197, 394 and so on, as each offset costs many questions on both sides.
    const int step = length > 2000 ? 197 : 1;
    for (int offset = 0; offset <= length; offset += step)
        offsets << offset;
    // The sample goes from 32702 straight to 32899, so the three offsets around 32768 have to be
    // added by hand, as does the text's end. The bounds check drops what a short text lacks: for
    // an empty one, length - 1 is -1 and goes, and 0 is already there.
    for (int offset : {32767, 32768, 32769, length - 1, length})
        if (offset >= 0 && offset <= length && !offsets.contains(offset))
            offsets << offset;
    return offsets;
}

// Each boundary type with the word that names it in a reported difference.
const std::pair<QAccessible::TextBoundaryType, const char *> Boundaries[] = {
    {QAccessible::CharBoundary, "char"},         {QAccessible::WordBoundary, "word"},
    {QAccessible::SentenceBoundary, "sentence"}, {QAccessible::ParagraphBoundary, "paragraph"},
    {QAccessible::LineBoundary, "line"},         {QAccessible::NoBoundary, "none"},
};

// Puts one boundary question, given as a pointer to the interface's method, and folds the text and
// both offsets into one string, so that a single comparison covers all three.
QString answer(QAccessibleTextInterface *text,
               QString (QAccessibleTextInterface::*ask)(int, QAccessible::TextBoundaryType, int *,
                                                        int *) const,
               int offset, QAccessible::TextBoundaryType type)
{
    // No real answer is -9, so a method that leaves an offset unwritten shows in the string, and
    // the two sides differ if just one of them does so.
    int start = -9, end = -9;
    const QString got = (text->*ask)(offset, type, &start, &end);
    return QStringLiteral("%1..%2 \"%3\"").arg(start).arg(end).arg(got);
}

// An event as the reader gets it.
QString describe(QAccessibleEvent *event)
{
    // The event's type decides which class it is cast to, so a case must keep the two in step. The
    // texts and places go into the line, which makes comparing two lists of lines compare the
    // events whole.
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        return QStringLiteral("insert %1 \"%2\" caret %3")
            .arg(e->changePosition())
            .arg(e->textInserted())
            .arg(e->cursorPosition());
    }
    case QAccessible::TextRemoved: {
        auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        return QStringLiteral("remove %1 \"%2\" caret %3")
            .arg(e->changePosition())
            .arg(e->textRemoved())
            .arg(e->cursorPosition());
    }
    case QAccessible::TextUpdated: {
        auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
        return QStringLiteral("update %1 \"%2\" \"%3\" caret %4")
            .arg(e->changePosition())
            .arg(e->textRemoved(), e->textInserted())
            .arg(e->cursorPosition());
    }
    case QAccessible::TextCaretMoved:
        return QStringLiteral("caret %1")
            .arg(static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
    case QAccessible::TextSelectionChanged: {
        auto *e = static_cast<QAccessibleTextSelectionEvent *>(event);
        return QStringLiteral("selection %1..%2").arg(e->selectionStart()).arg(e->selectionEnd());
    }
    default:
        // Other kinds of event, such as focus or state changes, give an empty string, which
        // record() leaves out.
        return {};
    }
}

// Qt takes a plain function as its update handler, with no place for data of the caller's, so the
// object listened to and the lines heard live out here. Whoever installs record() sets the object
// and clears the list first.
QObject *recordedObject = nullptr;
QStringList recorded;
void record(QAccessibleEvent *event)
{
    // The handler hears the whole application. Events of other objects, the other editor among
    // them, must not get into this side's list.
    if (event->object() != recordedObject)
        return;
    const QString line = describe(event);
    if (!line.isEmpty())
        recorded << line;
}

// Qt learns over the accessibility bus, once the event loop runs, that a
// reader listens.
bool readerListens()
{
    // The wait, three seconds at most, happens on the first call alone; later calls return the
    // same answer, so a run without a reader does not pay for it in each row.
    static const bool listens = QTest::qWaitFor([] { return QAccessible::isActive(); }, 3000);
    return listens;
}

// Qt's cursor warns of each offset out of the text it is asked about;
// asking so is part of what is compared.
QtMessageHandler previousHandler = nullptr;
// Drops the one warning by its opening words and passes the rest on to the handler that was there
// before, so other warnings still reach the test's log.
void quietCursor(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.startsWith(QLatin1String("QTextCursor::setPosition: Position")))
        previousHandler(type, context, message);
}

// Pairs the lines by index and lists the first twelve pairs that differ. After one event too many
// on a side the lines that follow are shifted, so the first difference listed is the one to look
// at.
QStringList firstDifferences(const QStringList &mine, const QStringList &theirs)
{
    QStringList lines;
    // Runs to the longer list's end: value() gives an empty string past the end of the shorter
    // one, so a missing event shows as a line with nothing on one side.
    for (qsizetype i = 0; i < std::max(mine.size(), theirs.size()) && lines.size() < 12; ++i) {
        if (mine.value(i) != theirs.value(i))
            lines
                << QStringLiteral("%1: area %2 | Qt %3").arg(i).arg(mine.value(i), theirs.value(i));
    }
    return lines;
}

} // namespace

// Each test gets a fresh window with the area and a QTextEdit, its twin, one above the other.
// load() gives both the same text and waits until rows and scroll ranges are settled; the test
// then puts the same questions or actions to both and compares the answers as strings. The twin's
// answers are the expected ones, so few values are written out here.
class TestTextAreaAccessible : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Both editors are children of the window, which deletes them. The pointers are good from
    // init() to cleanup().
    TextArea *area = nullptr;
    QTextEdit *twin = nullptr;

    // The interface is looked up at each use and belongs to Qt's cache, so it is not deleted here.
    QAccessibleInterface *ours() const { return QAccessible::queryAccessibleInterface(area); }
    QAccessibleInterface *qts() const { return QAccessible::queryAccessibleInterface(twin); }
    void load(const QString &text);
    void settle();
    QStringList eventsOf(QWidget *edit, const std::function<void()> &act);
    void act(QWidget *edit, const QString &action);

private slots:
    void initTestCase()
    {
        // Zero turns the blinking of the caret off, so no blink timer runs in either editor during
        // a comparison.
        QApplication::setCursorFlashTime(0);
        // The handler found here is the one quietCursor() passes messages on to, and the one
        // cleanupTestCase() puts back.
        previousHandler = qInstallMessageHandler(&quietCursor);
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init();
    void cleanup() { window.reset(); }

    void isAnEditableText();
    void readsAsQTextEdit_data();
    void readsAsQTextEdit();
    void placesAsQTextEdit_data() { readsAsQTextEdit_data(); }
    void placesAsQTextEdit();
    void selectsAsQTextEdit_data();
    void selectsAsQTextEdit();
    void attributesAsQTextEdit_data();
    void attributesAsQTextEdit();
    void underlineAndStrikeOut_data();
    void underlineAndStrikeOut();
    void editsAsQTextEdit_data();
    void editsAsQTextEdit();
    void scrollsAsQTextEdit();
    void tellsAsQTextEdit_data();
    void tellsAsQTextEdit();
};

void TestTextAreaAccessible::init()
{
    window = std::make_unique<QWidget>();
    window->resize(560, 420);
    area = new TextArea(window.get());
    area->setFont(areaFont());
    // The area takes the top 300 pixels and the twin, given the area's own size, starts at 310. It
    // ends at 610, inside the window's final height of 620, so both are in view, and equal widths
    // let their rows wrap at the same places.
    area->setGeometry(0, 0, 536, 300);
    twin = new QTextEdit(window.get());
    setUpAsArea(*twin, *area);
    twin->setGeometry(QRect(QPoint(0, 310), area->size()));
    window->resize(560, 620);
    window->show();
    window->activateWindow();
    // Keyboard focus needs an active window; without this wait the focus checks and the key
    // presses could come too early.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Each test starts with the same clipboard, whatever an earlier cut or paste left there.
    QGuiApplication::clipboard()->setText(QStringLiteral("início\nfim"));
}

// Every row counted on both sides, so that lines and places agree.
void TestTextAreaAccessible::settle()
{
    // Each round lets pending events run and then, if rows are still uncounted, counts all
    // paragraphs at once. The rounds are limited so that a count that never completes ends in a
    // failed check below and not in a hang.
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents();
        if (area->rowCounter().allCounted())
            break;
        area->rowCounter().countNow(0, area->store().paragraphCount() - 1);
    }
    QVERIFY(area->rowCounter().allCounted());
    // QTextDocument lays out a long text bit by bit; asking for its size makes it finish. This
    // comes before the scroll bars are adjusted, as they take their range from that size.
    twin->document()->documentLayout()->documentSize();
    // The slot is private to QTextEdit, so it is called by name. The direct connection runs it
    // before the next line.
    QMetaObject::invokeMethod(twin, "_q_adjustScrollbars", Qt::DirectConnection);
    QCoreApplication::processEvents();
}

// To be called before any place, line or scroll position is compared. It replaces the text on both
// sides, so selections and formats have to be set after it.
void TestTextAreaAccessible::load(const QString &text)
{
    area->setPlainText(text);
    twin->setPlainText(text);
    settle();
    // Equal scroll ranges show that both sides wrapped the text to the same height, without which
    // comparing places would mean little. A failure here leaves load() alone: the test is marked
    // as failed, but its caller still runs on.
    QCOMPARE(area->verticalScrollBar()->maximum(), twin->verticalScrollBar()->maximum());
}

void TestTextAreaAccessible::isAnEditableText()
{
    area->setFocus();
    QTRY_VERIFY(area->hasFocus());
    QAccessibleInterface *face = ours();
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::EditableText);
    const QAccessible::State state = face->state();
    QVERIFY(state.editable);
    QVERIFY(state.multiLine);
    QVERIFY(state.focusable);
    QVERIFY(state.focused);
    QVERIFY(state.selectableText);
    QVERIFY(!state.readOnly);
    QVERIFY(face->textInterface());
    QVERIFY(face->editableTextInterface());
    twin->setFocus();
    // The state is asked for anew on each try, as the change of focus may need a turn of the event
    // loop.
    QTRY_VERIFY(!ours()->state().focused);
    area->setPlainText(QStringLiteral("um\u2028dois\ntrês\u00a0quatro"));
    // The twin gets what the area's store holds, so both values are read from the same characters,
    // the line separator and the no-break space included.
    twin->setPlainText(area->store().text());
    QCOMPARE(face->text(QAccessible::Value), qts()->text(QAccessible::Value));
    // Setting the value through the interface replaces the whole text, not the selection.
    face->setText(QAccessible::Value, QStringLiteral("novo"));
    QCOMPARE(area->toPlainText(), QStringLiteral("novo"));
}

// Also supplies the rows of placesAsQTextEdit(), so a text added here is checked for its places
// too.
void TestTextAreaAccessible::readsAsQTextEdit_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &text : Texts)
        QTest::newRow(text[0]) << QString::fromLatin1(text[0]);
    QTest::newRow("long paragraph") << QStringLiteral("long paragraph");
}

// Text, count, caret and every boundary before, at and after each offset,
// and offsets out of the text, which QTextEdit answers from its caret.
void TestTextAreaAccessible::readsAsQTextEdit()
{
    QFETCH(QString, name);
    const QString text = textNamed(name);
    load(text);
    // The anchor is at 3 and the caret at 1, a selection made backwards: an answer taken from the
    // anchor or from the selection's end in place of the caret shows up as a difference.
    area->setSelection(3, 1);
    // textCursor() gives a copy, so the twin's caret moves only when the copy is set back.
    QTextCursor cursor = twin->textCursor();
    // QTextCursor ignores a position outside the text, so the positions are cut to its length:
    // both become 0 for the empty text. The area is given 3 and 1 as they are.
    cursor.setPosition(std::min<int>(3, int(text.size())));
    cursor.setPosition(std::min<int>(1, int(text.size())), QTextCursor::KeepAnchor);
    twin->setTextCursor(cursor);
    QAccessibleTextInterface *mine = ours()->textInterface();
    QAccessibleTextInterface *theirs = qts()->textInterface();
    QCOMPARE(mine->characterCount(), theirs->characterCount());
    QCOMPARE(mine->cursorPosition(), theirs->cursorPosition());
    QStringList differences;
    QList<int> offsets = offsetsOf(int(text.size()));
    // One place before the text and one after its end. For the empty text the offsets asked about
    // are 0, -1 and 1.
    offsets << -1 << int(text.size()) + 1;
    using Read = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *,
                                                       int *) const;
    // With the six boundary types these three directions make eighteen questions an offset.
    const std::pair<Read, const char *> reads[] = {
        {&QAccessibleTextInterface::textBeforeOffset, "before"},
        {&QAccessibleTextInterface::textAtOffset, "at"},
        {&QAccessibleTextInterface::textAfterOffset, "after"}};
    for (int offset : offsets) {
        for (const auto &[type, typeName] : Boundaries) {
            for (const auto &[read, readName] : reads) {
                const QString a = answer(mine, read, offset, type);
                const QString b = answer(theirs, read, offset, type);
                if (a != b)
                    differences << QStringLiteral("%1 %2 %3: area %4 | Qt %5")
                                       .arg(readName, typeName)
                                       .arg(offset)
                                       .arg(a.left(100), b.left(100));
            }
        }
        // For offset 10 the ranges are 10 to 11, 10 to 17, 10 to 8 and 10 to -5: two forwards, one
        // backwards and one with its end before the text. Close to the text's end the second one
        // runs past it.
        for (int end : {offset + 1, offset + 7, offset - 2, -5})
            if (mine->text(offset, end) != theirs->text(offset, end))
                differences << QStringLiteral("text %1..%2").arg(offset).arg(end);
        // A single fault tends to repeat at neighbouring offsets, so a dozen differences are
        // enough to report.
        if (differences.size() > 12)
            break;
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

// Each character's rectangle on screen, and the offset at points all over
// the view, at the top and scrolled half way down.
void TestTextAreaAccessible::placesAsQTextEdit()
{
    QFETCH(QString, name);
    const QString text = textNamed(name);
    load(text);
    QAccessibleTextInterface *mine = ours()->textInterface();
    QAccessibleTextInterface *theirs = qts()->textInterface();
    QStringList differences;
    for (int scrolled : {0, 1}) {
        // Zero in the first round, half the range in the second: a maximum of 301 gives 150. A
        // text that fits the view has a maximum of 0 and is compared twice at the top.
        const int value = area->verticalScrollBar()->maximum() / 2 * scrolled;
        area->verticalScrollBar()->setValue(value);
        twin->verticalScrollBar()->setValue(value);
        QCoreApplication::processEvents();
        // The interfaces speak in screen coordinates and the editors stand in different places, so
        // each viewport's origin is taken off before comparing and added again for the points.
        const QPoint ourOrigin = area->viewport()->mapToGlobal(QPoint(0, 0));
        const QPoint qtOrigin = twin->viewport()->mapToGlobal(QPoint(0, 0));
        QList<int> offsets = offsetsOf(int(text.size()));
        offsets << -1 << int(text.size()) + 1;
        for (int offset : offsets) {
            const QRect a = mine->characterRect(offset).translated(-ourOrigin);
            const QRect b = theirs->characterRect(offset).translated(-qtOrigin);
            // An empty rectangle is moved by the scroll alone.
            const bool bothNull =
                mine->characterRect(offset).isNull() && theirs->characterRect(offset).isNull();
            // Two null rectangles stop being equal once the two different origins are taken off
            // them, hence the separate check on the rectangles as they came.
            if (a != b && !bothNull)
                differences << QStringLiteral("rect of %1: area %2,%3 %4x%5 | Qt %6,%7 %8x%9")
                                   .arg(offset)
                                   .arg(a.x())
                                   .arg(a.y())
                                   .arg(a.width())
                                   .arg(a.height())
                                   .arg(b.x())
                                   .arg(b.y())
                                   .arg(b.width())
                                   .arg(b.height());
        }
        const QSize size = area->viewport()->size();
        // The grid starts four pixels outside the viewport and runs up to four past it, so that
        // points beyond each edge are asked about as well. Steps of 5 by 3 pixels are finer than a
        // character but keep the number of questions bearable.
        for (int y = -4; y < size.height() + 4; y += 3) {
            for (int x = -4; x < size.width() + 4; x += 5) {
                const int a = mine->offsetAtPoint(ourOrigin + QPoint(x, y));
                const int b = theirs->offsetAtPoint(qtOrigin + QPoint(x, y));
                // Past twenty differences no more points are listed; the scan itself goes on.
                if (a != b && differences.size() < 20)
                    differences << QStringLiteral("offset at %1,%2 scrolled to %3: area %4 | Qt %5")
                                       .arg(x)
                                       .arg(y)
                                       .arg(value)
                                       .arg(a)
                                       .arg(b);
            }
        }
    }
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
}

// A step is a verb and its numbers, carried out in order on the same selection, so a later step
// also shows what the earlier ones left. The text they act on has 28 characters: 28 is the caret's
// last place, after the final letter, and -3, -1 and 999 lie outside.
void TestTextAreaAccessible::selectsAsQTextEdit_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("forward") << QStringList{"set 2 9"};
    QTest::newRow("backward") << QStringList{"set 9 2"};
    QTest::newRow("added") << QStringList{"add 4 12"};
    QTest::newRow("out of the text") << QStringList{"set 3 6", "set -1 8", "set 5 999"};
    QTest::newRow("removed") << QStringList{"set 3 6", "remove 1", "remove 0"};
    QTest::newRow("caret") << QStringList{"set 3 6", "cursor 10", "cursor -3", "cursor 27"};
    QTest::newRow("caret past the end") << QStringList{"cursor 28", "set 27 0"};
    QTest::newRow("second selection") << QStringList{"set 3 6", "set1 0 2"};
}

// The selection and the caret the interface sets, as it reports them.
void TestTextAreaAccessible::selectsAsQTextEdit()
{
    QFETCH(QStringList, steps);
    load(QStringLiteral("Primeira linha\nsegunda linha"));
    QAccessibleTextInterface *mine = ours()->textInterface();
    QAccessibleTextInterface *theirs = qts()->textInterface();
    const auto report = [](QAccessibleTextInterface *text) {
        // Index 1 asks for a second selection. Offsets the interface does not write stay at -9 and
        // appear so in the report.
        int start = -9, end = -9, other = -9, otherEnd = -9;
        text->selection(0, &start, &end);
        text->selection(1, &other, &otherEnd);
        return QStringLiteral("%1 selections, %2..%3, second %4..%5, caret %6")
            .arg(text->selectionCount())
            .arg(start)
            .arg(end)
            .arg(other)
            .arg(otherEnd)
            .arg(text->cursorPosition());
    };
    for (const QString &step : steps) {
        const QStringList parts = step.split(QLatin1Char(' '));
        // Both sides take the step before either is compared, and the comparison comes after each
        // step, so a failure points to the step that caused it.
        for (QAccessibleTextInterface *text : {mine, theirs}) {
            if (parts[0] == QLatin1String("set"))
                text->setSelection(0, parts[1].toInt(), parts[2].toInt());
            else if (parts[0] == QLatin1String("set1"))
                text->setSelection(1, parts[1].toInt(), parts[2].toInt());
            else if (parts[0] == QLatin1String("add"))
                text->addSelection(parts[1].toInt(), parts[2].toInt());
            else if (parts[0] == QLatin1String("remove"))
                text->removeSelection(parts[1].toInt());
            else if (parts[0] == QLatin1String("cursor"))
                text->setCursorPosition(parts[1].toInt());
        }
        QCOMPARE(report(mine), report(theirs));
        // The interface has no call for the anchor, so it is compared on the editors themselves.
        QCOMPARE(area->anchor(), qsizetype(twin->textCursor().anchor()));
    }
}

void TestTextAreaAccessible::attributesAsQTextEdit_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("base");
    QTest::addColumn<int>("alignment");
    // The last column is a Qt::Alignment as a number, with 0 for a paragraph left as it is.
    QTest::newRow("plain") << "Arial" << 10 << false << false << QColor(Qt::black)
                           << QColor(Qt::white) << 0;
    QTest::newRow("bold, large") << "Arial" << 18 << true << false << QColor(Qt::black)
                                 << QColor(Qt::white) << int(Qt::AlignRight);
    QTest::newRow("italic, centred") << "DejaVu Serif" << 9 << false << true << QColor(20, 40, 200)
                                     << QColor(250, 240, 200) << int(Qt::AlignHCenter);
    QTest::newRow("bold italic, justified")
        << "Courier New" << 12 << true << true << QColor(Qt::yellow) << QColor(Qt::darkBlue)
        << int(Qt::AlignJustify);
}

// The font, colours and alignment at offsets in a paragraph, at its end,
// at the text's end and out of the text. QTextEdit tells colours only as
// a format of the text: the twin gets the area's colours so.
void TestTextAreaAccessible::attributesAsQTextEdit()
{
    QFETCH(QString, family);
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QColor, text);
    QFETCH(QColor, base);
    QFETCH(int, alignment);
    QFont font(family, size);
    font.setBold(bold);
    font.setItalic(italic);
    area->setFont(font);
    twin->setFont(RowBreaker::engineFont(font));
    area->setColour(QPalette::Text, text);
    area->setColour(QPalette::Base, base);
    load(QStringLiteral("Um parágrafo alinhado\nOutro\n\núltimo"));
    // The colours are merged after load(), since they belong to text that must already be there.
    QTextCharFormat colours;
    colours.setForeground(text);
    colours.setBackground(base);
    QTextCursor all(twin->document());
    all.select(QTextCursor::Document);
    all.mergeCharFormat(colours);
    // An empty paragraph, like the third one here, has no characters to carry a format; the
    // block's own character format gives it the colours.
    all.mergeBlockCharFormat(colours);
    // The first paragraph takes the alignment.
    area->setCaret(3);
    area->setAlignment(alignment);
    if (alignment != 0) {
        QTextBlockFormat format;
        format.setAlignment(Qt::Alignment(alignment));
        // A new cursor on a document stands at position 0, so this formats the first paragraph,
        // the one the area's caret at 3 is in.
        QTextCursor(twin->document()).mergeBlockFormat(format);
    }
    // Position 24 is inside "Outro", the second paragraph, which was not aligned. An answer taken
    // from the caret can so be told from one taken from the first paragraph.
    area->setCaret(24);
    twin->textCursor().setPosition(24);
    QTextCursor caret = twin->textCursor();
    caret.setPosition(24);
    twin->setTextCursor(caret);
    QAccessibleTextInterface *mine = ours()->textInterface();
    QAccessibleTextInterface *theirs = qts()->textInterface();
    // The first paragraph fills 0 to 20 with its end at 21, "Outro" starts at 22 and ends at 27,
    // 28 is the empty paragraph, and "último" runs from 29 to 34. The text's end is 35, so 36 and
    // the negative offsets lie outside.
    for (int offset : {0, 5, 20, 21, 22, 27, 28, 30, 34, 35, -1, -2, 36, -3}) {
        int a1 = -9, a2 = -9, b1 = -9, b2 = -9;
        const QString a = mine->attributes(offset, &a1, &a2);
        const QString b = theirs->attributes(offset, &b1, &b2);
        // The offset is part of both strings, so a failed comparison tells where it happened.
        QCOMPARE(QStringLiteral("%1: %2..%3 %4").arg(offset).arg(a1).arg(a2).arg(a),
                 QStringLiteral("%1: %2..%3 %4").arg(offset).arg(b1).arg(b2).arg(b));
    }
}

void TestTextAreaAccessible::underlineAndStrikeOut_data()
{
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikeOut");
    QTest::addColumn<QString>("expected");
    // The attributes are one string in a fixed order: the underline and line-through parts stand
    // between the font's style and the text's position, underline first, and are left out when not
    // set.
    const QString head = QStringLiteral(
        "font-family:\"Arial\";font-size:10pt;font-weight:normal;font-style:normal;");
    const QString tail = QStringLiteral("text-position:baseline;background-color:rgb(255,255,255);"
                                        "color:rgb(0,0,0);text-align:left;");
    QTest::newRow("underline") << true << false
                               << head + "text-underline-style:solid;text-underline-type:single;" +
                                      tail;
    QTest::newRow("strike-out") << false << true
                                << head +
                                       "text-line-through-style:solid;text-line-through-type:"
                                       "single;" +
                                       tail;
    QTest::newRow("both") << true << true
                          << head + "text-underline-style:solid;text-underline-type:single;" +
                                 "text-line-through-style:solid;text-line-through-type:single;" +
                                 tail;
}

// Set on the area's font, which QTextEdit's accessible reads only in part.
void TestTextAreaAccessible::underlineAndStrikeOut()
{
    QFETCH(bool, underline);
    QFETCH(bool, strikeOut);
    QFETCH(QString, expected);
    QFont font(QStringLiteral("Arial"), 10);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    area->setFont(font);
    area->setColour(QPalette::Text, Qt::black);
    area->setColour(QPalette::Base, Qt::white);
    area->setPlainText(QStringLiteral("sublinhado e riscado"));
    int start = -9, end = -9;
    QCOMPARE(ours()->textInterface()->attributes(4, &start, &end), expected);
    QCOMPARE(start, 0);
    // The text has 20 characters in one format, so the run around offset 4 covers all of it.
    QCOMPARE(end, 20);
}

// The anchor and caret are where the selection stands before the edit. Rows that insert do not use
// the end, and rows that delete do not use the text. The text edited has 30 characters, so 99 is
// well outside it.
void TestTextAreaAccessible::editsAsQTextEdit_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::newRow("insert before the caret") << "insert" << 2 << 0 << "ZZ" << 5 << 5;
    QTest::newRow("insert at the caret") << "insert" << 5 << 0 << "ã" << 5 << 5;
    QTest::newRow("insert after the caret") << "insert" << 9 << 0 << "fim" << 5 << 5;
    QTest::newRow("insert paragraphs") << "insert" << 7 << 0 << "um\ndois\n" << 2 << 2;
    QTest::newRow("insert out of the text") << "insert" << 99 << 0 << "x" << 4 << 4;
    QTest::newRow("delete around the caret") << "delete" << 3 << 8 << "" << 5 << 5;
    QTest::newRow("delete before the selection") << "delete" << 0 << 3 << "" << 8 << 5;
    QTest::newRow("delete backwards") << "delete" << 9 << 4 << "" << 1 << 1;
    QTest::newRow("delete a line end") << "delete" << 13 << 15 << "" << 20 << 20;
    QTest::newRow("replace") << "replace" << 0 << 4 << "W" << 7 << 7;
    QTest::newRow("replace the selection") << "replace" << 3 << 8 << "novo" << 3 << 8;
    QTest::newRow("replace across paragraphs") << "replace" << 10 << 20 << "x\ny" << 22 << 22;
}

// Edits through the interface, then undo, each on both sides.
void TestTextAreaAccessible::editsAsQTextEdit()
{
    QFETCH(QString, op);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    load(QStringLiteral("Um texto de\nduas linhas.\nTrês!"));
    area->setSelection(anchor, caret);
    QTextCursor cursor = twin->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    twin->setTextCursor(cursor);
    // Text, anchor and caret in one string, from the area for true and from the twin for false.
    const auto state = [this](bool mine) {
        const QTextCursor c = twin->textCursor();
        return mine ? QStringLiteral("\"%1\" %2..%3")
                          .arg(area->toPlainText())
                          .arg(area->anchor())
                          .arg(area->position())
                    : QStringLiteral("\"%1\" %2..%3")
                          .arg(twin->toPlainText())
                          .arg(c.anchor())
                          .arg(c.position());
    };
    const std::pair<QAccessibleEditableTextInterface *, QObject *> sides[] = {
        {ours()->editableTextInterface(), area}, {qts()->editableTextInterface(), twin}};
    QStringList told[2];
    // Each side is edited with the handler in place only for that one call, so neither the
    // preparation nor the undo steps below get into the lists.
    for (int side = 0; side < 2; ++side) {
        recordedObject = sides[side].second;
        recorded.clear();
        const auto previous = QAccessible::installUpdateHandler(&record);
        if (op == QLatin1String("insert"))
            sides[side].first->insertText(start, text);
        else if (op == QLatin1String("delete"))
            sides[side].first->deleteText(start, end);
        else
            sides[side].first->replaceText(start, end, text);
        QAccessible::installUpdateHandler(previous);
        told[side] = recorded;
    }
    QCOMPARE(state(true), state(false));
    // The texts and carets above are compared in any case; the events only when a reader listens,
    // as otherwise none are sent.
    if (readerListens())
        QVERIFY2(told[0] == told[1],
                 qPrintable(firstDifferences(told[0], told[1]).join(QLatin1Char('\n'))));
    // Two undos for one edit: were it kept as two steps on one side and as one on the other, the
    // states would differ after the first.
    for (int undo = 0; undo < 2; ++undo) {
        area->undo();
        twin->undo();
        QCOMPARE(state(true), state(false));
    }
}

// A range brought into view scrolls as in QTextEdit.
void TestTextAreaAccessible::scrollsAsQTextEdit()
{
    load(longParagraph());
    QAccessibleTextInterface *mine = ours()->textInterface();
    QAccessibleTextInterface *theirs = qts()->textInterface();
    // Each range starts from the scroll position the one before left, so the order counts. Among
    // them are a range given backwards, an empty one, one whose end lies past the text (which
    // stays below 40,100 characters), one starting before it, and last the way back to the top.
    for (auto [from, to] : {std::pair{20000, 20010},
                            {39000, 39100},
                            {100, 30},
                            {5000, 5000},
                            {40000, 40100},
                            {-1, 300},
                            {0, 0}}) {
        mine->scrollToSubstring(from, to);
        theirs->scrollToSubstring(from, to);
        QCOMPARE(area->verticalScrollBar()->value(), twin->verticalScrollBar()->value());
    }
}

// Carries out one action, written as a verb, a colon and its detail. The detail is all that
// follows the first colon, so it may hold colons itself, and "load:" loads an empty text. An
// unknown verb does nothing, which the count of events would show in rows that expect some.
void TestTextAreaAccessible::act(QWidget *edit, const QString &action)
{
    const QString what = action.section(QLatin1Char(':'), 0, 0);
    const QString detail = action.section(QLatin1Char(':'), 1);
    if (what == QLatin1String("type")) {
        // Qt's codes for letters are those of the capital, accented Latin letters included: "ç" is
        // sent as the key Ç with "ç" as its text. The text is what gets typed.
        for (QChar c : detail)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    } else if (what == QLatin1String("key")) {
        const QKeyCombination key = QKeySequence::fromString(detail)[0];
        QTest::keyClick(edit, key.key(), key.keyboardModifiers());
    } else if (what == QLatin1String("paste")) {
        // The clipboard is filled anew for each side, so the second paste does not depend on what
        // the first editor did.
        QGuiApplication::clipboard()->setText(detail);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (what == QLatin1String("align")) {
        const int alignment = detail.toInt();
        if (edit == area)
            area->setAlignment(alignment);
        else
            twin->setAlignment(Qt::Alignment(alignment));
    } else if (what == QLatin1String("load")) {
        if (edit == area)
            area->setPlainText(detail);
        else
            twin->setPlainText(detail);
    }
}

// Runs the given function, which hides the method of the same name here, and returns the lines
// recorded meanwhile.
QStringList TestTextAreaAccessible::eventsOf(QWidget *edit, const std::function<void()> &act)
{
    // Focus is given and pending events are run before the handler is installed, so what the
    // change of focus sends is not taken for a result of the actions.
    edit->setFocus();
    QCoreApplication::processEvents();
    recordedObject = edit;
    recorded.clear();
    const auto previous = QAccessible::installUpdateHandler(&record);
    // Puts the former handler back however the function is left; the list to return is copied
    // before that.
    const auto restore = qScopeGuard([previous] { QAccessible::installUpdateHandler(previous); });
    act();
    return recorded;
}

void TestTextAreaAccessible::tellsAsQTextEdit_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("textOnly");
    // How many events QTextEdit sends, that none went unheard.
    QTest::addColumn<int>("count");
    // Three letters make six events, an insertion and a caret move for each.
    QTest::newRow("typing") << 3 << 3 << QStringList{"type:xyz"} << false << 6;
    QTest::newRow("typing accents") << 0 << 0 << QStringList{"type:ção"} << false << 6;
    QTest::newRow("Backspace") << 3 << 3 << QStringList{"key:Backspace"} << false << 2;
    QTest::newRow("Backspace at the start") << 0 << 0 << QStringList{"key:Backspace"} << false << 0;
    QTest::newRow("Backspace over a selection")
        << 2 << 6 << QStringList{"key:Backspace"} << false << 3;
    // Delete takes the character after the caret, which stays where it is, so one event is sent
    // where Backspace sends two.
    QTest::newRow("Delete") << 3 << 3 << QStringList{"key:Delete"} << false << 1;
    QTest::newRow("Backspace joining lines")
        << 12 << 12 << QStringList{"key:Backspace"} << false << 2;
    QTest::newRow("Return") << 5 << 5 << QStringList{"key:Return"} << false << 2;
    QTest::newRow("paste") << 2 << 2 << QStringList{"paste:colado\naqui"} << false << 2;
    QTest::newRow("paste over a selection") << 1 << 9 << QStringList{"paste:novo"} << false << 3;
    QTest::newRow("typing over a selection") << 4 << 1 << QStringList{"type:k"} << false << 3;
    QTest::newRow("Shift+Right") << 3 << 3 << QStringList{"key:Shift+Right", "key:Shift+Right"}
                                 << false << 4;
    // The selection goes from 3 to 5. The presses shrink it to one character, empty it, and extend
    // it to the other side of the anchor, to 2; a caret and a selection event for each press make
    // six.
    QTest::newRow("Shift+Left back over a selection")
        << 3 << 5 << QStringList{"key:Shift+Left", "key:Shift+Left", "key:Shift+Left"} << false
        << 6;
    QTest::newRow("Right") << 3 << 3 << QStringList{"key:Right", "key:Ctrl+Right"} << false << 2;
    // Undo and redo are compared by their text events alone. Two letters, Backspace, two undos and
    // one redo make six of them.
    QTest::newRow("undo and redo")
        << 3 << 3
        << QStringList{"type:ab", "key:Backspace", "key:Ctrl+Z", "key:Ctrl+Z", "key:Ctrl+Shift+Z"}
        << true << 6;
    QTest::newRow("alignment") << 3 << 3 << QStringList{"align:2"} << false << 1;
    // The selection from 3 to 14 reaches over the line end at 10, so both paragraphs are aligned.
    // The numbers are Qt's: 4 is centred, 1 left and 2, in the rows around, right.
    QTest::newRow("alignment of a selection")
        << 3 << 14 << QStringList{"align:4", "align:1", "key:Ctrl+Z", "key:Ctrl+Z"} << true << 4;
    QTest::newRow("alignment of the last paragraph")
        << 20 << 20 << QStringList{"align:2", "type:x", "key:Ctrl+Z"} << true << 3;
    QTest::newRow("cut") << 3 << 8 << QStringList{"key:Ctrl+X"} << false << 3;
    QTest::newRow("Return over a selection") << 3 << 8 << QStringList{"key:Return"} << false << 3;
    QTest::newRow("Tab") << 3 << 3 << QStringList{"key:Tab"} << false << 2;
    QTest::newRow("End and Home") << 3 << 3 << QStringList{"key:End", "key:Home", "key:Ctrl+End"}
                                  << false << 3;
    QTest::newRow("Shift+End, Shift+Down, Up")
        << 3 << 3 << QStringList{"key:Shift+End", "key:Shift+Down", "key:Up"} << false << 6;
    // Three events for each text loaded, also when it is empty, as the next row shows for a single
    // load.
    QTest::newRow("no text, then a text")
        << 3 << 3 << QStringList{"load:", "load:novo"} << false << 6;
    QTest::newRow("a new text") << 3 << 3 << QStringList{"load:outro texto\nnovo"} << false << 3;
}

// The events typing, deleting, pasting and selecting send, in order, with
// their places and texts.
void TestTextAreaAccessible::tellsAsQTextEdit()
{
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(QStringList, actions);
    QFETCH(bool, textOnly);
    QFETCH(int, count);
    // Without a listener both lists would be empty and so equal, and the rows that expect events
    // would fail at their count for a reason that has nothing to do with the area.
    if (!readerListens())
        QSKIP("no screen reader is listening here (no accessibility bus): no events are sent");
    load(QStringLiteral("Palavras e\nmais palavras."));
    area->setSelection(anchor, caret);
    QTextCursor cursor = twin->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    twin->setTextCursor(cursor);
    QStringList told[2];
    int side = 0;
    // The area comes first, so told[0] is its list and told[1] the twin's. All of one side's
    // actions are done before the other side starts.
    for (QWidget *edit : {static_cast<QWidget *>(area), static_cast<QWidget *>(twin)}) {
        told[side] = eventsOf(edit, [&] {
            for (const QString &action : actions)
                act(edit, action);
        });
        // Drops the lines of caret moves and selection changes, which leaves insertions, removals
        // and updates.
        if (textOnly)
            told[side].removeIf([](const QString &line) {
                return line.startsWith(QLatin1String("caret")) ||
                       line.startsWith(QLatin1String("selection"));
            });
        ++side;
    }
    QVERIFY2(told[0] == told[1],
             qPrintable(firstDifferences(told[0], told[1]).join(QLatin1Char('\n'))));
    // The lists are equal by now, so the count holds for the area as well.
    QCOMPARE(told[1].size(), count);
    QCOMPARE(area->toPlainText(), twin->toPlainText());
}

QTEST_MAIN(TestTextAreaAccessible)
#include "tst_textareaaccessible.moc"
