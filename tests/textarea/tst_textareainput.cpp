// Text the text area gets from input methods and the keyboard beside a bare
// QTextEdit given the same events: compositions shown before they are
// committed, committed text as its own undo step, a selection composed
// over, tabs typed, and the editing keys the area keeps from the window's
// shortcuts.
#include "textarea/AreaTwin.h"
#include "textarea/RowBreaker.h"
#include "textarea/TextArea.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextCharFormat>
#include <QTextEdit>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// The format covers the whole composition from its first character. In the Cursor attribute the
// start is the caret's place inside the composition, and the length of 1 makes the caret visible,
// where 0 would hide it.
QList<QInputMethodEvent::Attribute> composition(const QString &preedit, int caret)
{
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    return {{QInputMethodEvent::TextFormat, 0, int(preedit.size()), underlined},
            {QInputMethodEvent::Cursor, caret, 1, {}}};
}

// Pictures are brought to one pixel format, so that comparing two of them compares colours alone.
QImage picture(QWidget *viewport)
{
    return viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Each test starts from the pair that init builds, so none sees another's text, caret or undo
// steps.
class TestTextAreaInput : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Both edits are children of the window, which deletes them when cleanup resets it; the
    // pointers hold only until then.
    TextArea *area = nullptr;
    QTextEdit *twin = nullptr;

    // The same input method event to the twin and to the area.
    void compose(const QString &preedit, int caret)
    {
        // The area comes last and so ends with the focus. Each edit gets an event of its own,
        // since handling one changes its accepted state.
        for (QWidget *edit : {static_cast<QWidget *>(twin), static_cast<QWidget *>(area)}) {
            edit->setFocus();
            QInputMethodEvent event(preedit, composition(preedit, caret));
            QApplication::sendEvent(edit, &event);
        }
    }
    void commit(const QString &text)
    {
        // The event carries no preedit text, so it ends a composition in progress as it inserts
        // the committed text.
        for (QWidget *edit : {static_cast<QWidget *>(twin), static_cast<QWidget *>(area)}) {
            edit->setFocus();
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(edit, &event);
        }
    }

private slots:
    // A caret that does not blink keeps pictures from depending on the moment they are taken.
    void initTestCase() { QApplication::setCursorFlashTime(0); }
    void init();
    void cleanup() { window.reset(); }

    void compositionShowsThenCommits();
    void composingOverASelection();
    void committedTextIsItsOwnUndoStep();
    void tabIsTypedNotAFocusMove();
    void editingKeysAreNotTheWindowsShortcuts_data();
    void editingKeysAreNotTheWindowsShortcuts();
};

// Both edits are 300 by 200, so caret rectangles, which are relative to the viewport, can be
// compared directly. The caret starts at 3, between "caf" and " fim".
void TestTextAreaInput::init()
{
    window = std::make_unique<QWidget>();
    window->resize(600, 300);
    area = new TextArea(window.get());
    area->setFont(areaFont());
    area->setGeometry(0, 0, 300, 200);
    twin = new QTextEdit(window.get());
    setUpAsArea(*twin, *area);
    twin->setGeometry(300, 0, 300, 200);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    area->setPlainText(QStringLiteral("caf fim"));
    twin->setPlainText(QStringLiteral("caf fim"));
    area->setCaret(3);
    // textCursor() hands out a copy; moving it does nothing to the twin until it is set back.
    QTextCursor cursor = twin->textCursor();
    cursor.setPosition(3);
    twin->setTextCursor(cursor);
}

// The composition shows at the caret, underlined, with the caret where the
// input method puts it, and is no text until committed.
void TestTextAreaInput::compositionShowsThenCommits()
{
    // Focus is taken before the first picture, so that a change of focus is not what makes the
    // later one differ.
    area->setFocus();
    const QImage before = picture(area->viewport());
    const QRect caretBefore = area->cursorRect();
    // The composition is two characters, the accent and the letter, and 2 puts the caret after
    // both. The commit below replaces them with one character, so the position goes from 3 to 4.
    compose(QStringLiteral("\u00b4e"), 2);
    QCOMPARE(area->toPlainText(), QStringLiteral("caf fim"));
    QCOMPARE(area->position(), 3);
    QVERIFY(picture(area->viewport()) != before);
    // The caret after the composition's second character, as in Qt's.
    QVERIFY(area->cursorRect().x() > caretBefore.x());
    QCOMPARE(area->cursorRect(), twin->cursorRect());
    commit(QStringLiteral("\u00e9"));
    QCOMPARE(area->toPlainText(), QStringLiteral("caf\u00e9 fim"));
    QCOMPARE(twin->toPlainText(), QStringLiteral("caf\u00e9 fim"));
    QCOMPARE(area->position(), 4);
    QCOMPARE(area->cursorRect(), twin->cursorRect());
}

void TestTextAreaInput::composingOverASelection()
{
    // Positions 4 to 7 hold "fim", with the anchor at 4 and the caret at 7 in both edits.
    area->setSelection(4, 7);
    QTextCursor cursor = twin->textCursor();
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    twin->setTextCursor(cursor);
    compose(QStringLiteral("n"), 1);
    // What becomes of the selected text during the composition is taken from the twin, not written
    // out here.
    QCOMPARE(area->toPlainText(), twin->toPlainText());
    commit(QStringLiteral("novo"));
    QCOMPARE(area->toPlainText(), QStringLiteral("caf novo"));
    QCOMPARE(twin->toPlainText(), QStringLiteral("caf novo"));
    QCOMPARE(area->position(), qsizetype(twin->textCursor().position()));
}

void TestTextAreaInput::committedTextIsItsOwnUndoStep()
{
    area->setFocus();
    QTest::keyClicks(area, QStringLiteral("xy"));
    QTest::keyClicks(twin, QStringLiteral("xy"));
    commit(QStringLiteral("\u00e7"));
    QTest::keyClicks(area, QStringLiteral("z"));
    QTest::keyClicks(twin, QStringLiteral("z"));
    // Three steps are expected: "z", the committed character, then "xy" as one. The text goes from
    // "cafxyçz fim" through "cafxyç fim" and "cafxy fim" to "caf fim". Comparing after every undo
    // catches steps joined or split differently from the twin's, which the final text alone could
    // miss.
    for (int i = 0; i < 3; ++i) {
        area->undo();
        twin->undo();
        QCOMPARE(area->toPlainText(), twin->toPlainText());
        QCOMPARE(area->position(), qsizetype(twin->textCursor().position()));
    }
    QCOMPARE(area->toPlainText(), QStringLiteral("caf fim"));
}

void TestTextAreaInput::tabIsTypedNotAFocusMove()
{
    // Another widget that accepts focus gives Tab somewhere to go if the area lets it through.
    auto *other = new QTextEdit(window.get());
    other->setGeometry(0, 210, 100, 50);
    other->show();
    window->activateWindow();
    // hasFocus() is true only in the active window, so the checks below must wait for it.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    area->setFocus();
    QVERIFY(area->hasFocus());
    QTest::keyClick(area, Qt::Key_Tab);
    QVERIFY(area->hasFocus());
    QCOMPARE(area->toPlainText(), QStringLiteral("caf\t fim"));
}

// Keys a text box takes for itself beat a window shortcut on the same key,
// as in a QTextEdit: the window's action does not fire.
void TestTextAreaInput::editingKeysAreNotTheWindowsShortcuts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    // The text expected after the key. Undo finds nothing to take back after init's setPlainText,
    // and Home only moves the caret, so both leave it as it was. Backspace at 3 removes the "f".
    QTest::addColumn<QString>("text");
    QTest::newRow("undo") << QKeySequence(QKeySequence::Undo) << QStringLiteral("caf fim");
    QTest::newRow("select all, then a letter")
        << QKeySequence(QKeySequence::SelectAll) << QStringLiteral("q");
    QTest::newRow("Backspace") << QKeySequence(Qt::Key_Backspace) << QStringLiteral("ca fim");
    QTest::newRow("Home") << QKeySequence(Qt::Key_Home) << QStringLiteral("caf fim");
}

void TestTextAreaInput::editingKeysAreNotTheWindowsShortcuts()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, text);
    auto *action = new QAction(window.get());
    action->setShortcut(keys);
    // A shortcut of this context can fire only while its window is active, hence the wait before
    // the key is sent; without it a count of zero would prove nothing.
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    int fired = 0;
    connect(action, &QAction::triggered, this, [&] { ++fired; });
    area->activateWindow();
    area->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // QTest offers the key to the shortcuts first, and the widget can claim it by accepting the
    // ShortcutOverride event. Each sequence here is a single combination, so the first is all of
    // it.
    QTest::keyClick(area, keys[0].key(), keys[0].keyboardModifiers());
    // Selecting leaves the text unchanged, so a letter typed over the selection shows that it took
    // place: "q" alone remains.
    if (keys == QKeySequence(QKeySequence::SelectAll))
        QTest::keyClick(area, Qt::Key_Q, Qt::NoModifier);
    QCOMPARE(fired, 0);
    QCOMPARE(area->toPlainText(), text);
}

QTEST_MAIN(TestTextAreaInput)
#include "tst_textareainput.moc"
