#pragma once

#include <QApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace velmorath {
class TForm1;
}

namespace velmorath::test {

// Calls answer with the next modal widget that opens (a dialog or message
// box shown by exec()), the way Qt's own tests drive modal dialogs. Gives up
// after timeoutMs; the caller's checks then fail, and so does the main
// window fixture's cleanup: an answer no dialog took is a test's mistake.
// Returns the pending answer's timer; deleting it withdraws the answer. An
// optional answer (a catcher's, whose test asks whether a dialog came) may
// go unused.
QTimer *whenModalOpens(std::function<void(QWidget *)> answer, int timeoutMs = 5000,
                       bool optional = false);

// Drops every answer still waiting, so none leaks into the next test, and
// returns how many were waiting or gave up unused since the last call.
int cancelModalAnswers();

// Fails the running test, naming them, if answers were left unused or
// windows other than `kept` are still open; closes and deletes the windows
// either way, so that the next test starts alone.
void verifyNothingLeftOver(const QList<QWidget *> &kept = {});

// Text of the next modal message box, which is closed with its default button
// (empty when none opened). Call before the command that shows it. A catcher
// may go unanswered: whether a box came is what it tells.
class MessageCatcher {
public:
    explicit MessageCatcher(int timeoutMs = 5000);
    ~MessageCatcher();
    MessageCatcher(const MessageCatcher &) = delete;
    MessageCatcher &operator=(const MessageCatcher &) = delete;
    QString text() const { return *text_; }
    QString title() const { return *title_; }
    int icon() const { return *icon_; }
    bool seen() const { return *seen_; }

private:
    std::shared_ptr<QString> text_, title_;
    std::shared_ptr<int> icon_;
    std::shared_ptr<bool> seen_;
    QPointer<QTimer> timer_;
};

// Points the main window's printer at a PDF file, and confirms the next
// print dialog as it stands: a dialog confirmed by its OK button would put
// its own printer choice back in the file's place.
void printToPdf(TForm1 &form, const QString &pdf);
// Only the first half: the print dialog is left to the test.
void printerToPdf(TForm1 &form, const QString &pdf);

// Runs the application's event loop until something ends it, or a watchdog
// after ms. The watchdog goes with the call: left running, it would end a
// later test's loop or dialog at once.
struct LoopEnd {
    int code;
    bool byWatchdog;
};
LoopEnd execWithWatchdog(int ms);

// One main window per test: shown, centred and active at the start (or only
// created, for tests of a window never shown). close(), from cleanup(),
// deletes it and fails the test if it left another window open or a dialog
// answer unused (verifyNothingLeftOver).
class MainWindowFixture {
public:
    MainWindowFixture();
    ~MainWindowFixture();
    // False when the window never became active.
    bool open();
    void create();
    void close();
    TForm1 *operator->() const { return form_.get(); }
    TForm1 &operator*() const { return *form_; }
    TForm1 *get() const { return form_.get(); }

private:
    std::unique_ptr<TForm1> form_;
};

} // namespace velmorath::test

// Runs the tests of TestClass, the application set up as the program sets it
// up, with settings in Qt's test locations rather than the user's. For a
// main() that first serves other roles (a second process of a test).
#define VELMORATH_RUN_TESTS(TestClass, argc, argv)                                                 \
    do {                                                                                           \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        QApplication app(argc, argv);                                                              \
        velmorath::test::setupForTests(app);                                                       \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    } while (false)

// Test entry point.
#define VELMORATH_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        VELMORATH_RUN_TESTS(TestClass, argc, argv);                                                \
    }

namespace velmorath::test {
void setupForTests(QApplication &app);
}
