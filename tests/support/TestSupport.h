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
// silently after timeoutMs; the caller's checks then fail.
// Returns the pending answer's timer, which a test may stop.
QTimer *whenModalOpens(std::function<void(QWidget *)> answer, int timeoutMs = 5000);

// Drops every answer still waiting, so none leaks into the next test.
void cancelModalAnswers();

// Text of the next modal message box, which is closed with its default button
// (empty when none opened). Call before the command that shows it.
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

// One main window per test: shown, centred and active at the start; closed
// at the end with every window and pending dialog answer the test left.
class MainWindowFixture {
public:
    MainWindowFixture();
    ~MainWindowFixture();
    // False when the window never became active.
    bool open();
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
