/*
 * Drives modal dialogs from tests and checks that each test cleans up after itself. Answers are
 * polling timers under one owner object, so whatever still waits can be found and cancelled there.
 * Answers that time out add to unusedAnswers instead, and cancelModalAnswers reports both kinds
 * together. The fixture's close() cancels answers, deletes the main window and then checks for
 * leftovers, in that order.
 */
#include "TestSupport.h"

#include "common/Application.h"
#include "mainwindow/Editor.h"

#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

namespace velmorath::test {

LoopEnd execWithWatchdog(int ms)
{
    bool byWatchdog = false;
    QTimer dog;
    dog.setSingleShot(true);
    // The flag tells the watchdog's exit from another exit with code 1. Capturing it by reference
    // is sound because the timer is destroyed when this function returns.
    QObject::connect(&dog, &QTimer::timeout, qApp, [&] {
        byWatchdog = true;
        QApplication::exit(1);
    });
    dog.start(ms);
    const int code = QApplication::exec();
    return {code, byWatchdog};
}

void setupForTests(QApplication &app)
{
    setupApplication(app);
}

namespace {

QObject *pendingAnswers()
{
    static QObject *owner = new QObject(qApp);
    return owner;
}

// Answers that gave up without a dialog since the last check.
int unusedAnswers = 0;

constexpr const char *Optional = "velmorathOptionalAnswer";

QString describe(QWidget *window)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(window->metaObject()->className()), window->objectName(),
             window->windowTitle());
}

// Qt's own windows that outlive what showed them: a tooltip hides itself.
bool belongsToQt(QWidget *window)
{
    return window->inherits("QTipLabel");
}

} // namespace

int cancelModalAnswers()
{
    int left = unusedAnswers;
    unusedAnswers = 0;
    // An answer may own another (a message catcher): each goes once.
    QList<QPointer<QTimer>> timers;
    for (QTimer *timer : pendingAnswers()->findChildren<QTimer *>())
        timers.append(timer);
    for (const QPointer<QTimer> &timer : timers) {
        // Deleting a timer destroys its answer and any catcher that answer holds, whose destructor
        // deletes its own timer. The pointer to that one is then null and is skipped.
        if (timer && !timer->property(Optional).toBool())
            ++left;
        delete timer.data();
    }
    return left;
}

void verifyNothingLeftOver(const QList<QWidget *> &kept)
{
    const int unused = cancelModalAnswers();
    // Windows already due for deletion go first, so they are not reported as leaks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList leaked;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (kept.contains(window) || belongsToQt(window))
            continue;
        // A hidden window with a parent goes with its parent.
        if (!window->isVisible() && window->parentWidget())
            continue;
        leaked << describe(window);
        window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A failed QVERIFY2 returns from the function, so both checks wait until the windows have been
    // closed.
    QVERIFY2(unused == 0,
             qPrintable(QStringLiteral("%1 dialog answer(s) no dialog took").arg(unused)));
    QVERIFY2(leaked.isEmpty(),
             qPrintable(QStringLiteral("windows left open: ") + leaked.join(QStringLiteral(", "))));
}

void printerToPdf(TForm1 &form, const QString &pdf)
{
    QPrinter *printer = form.imprimir->printer();
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
}

void printToPdf(TForm1 &form, const QString &pdf)
{
    printerToPdf(form, pdf);
    whenModalOpens([](QWidget *modal) { static_cast<QDialog *>(modal)->done(QDialog::Accepted); });
}

// Defined here because the unique_ptr needs the complete TForm1 to delete it, and the header only
// declares that class.
MainWindowFixture::MainWindowFixture() = default;
MainWindowFixture::~MainWindowFixture() = default;

void MainWindowFixture::create()
{
    form_ = std::make_unique<TForm1>();
}

bool MainWindowFixture::open()
{
    create();
    form_->showCentred();
    return QTest::qWaitForWindowActive(form_.get());
}

void MainWindowFixture::close()
{
    // No answer may fire at a window being deleted.
    const int unused = cancelModalAnswers();
    // The cancelling reset the count, so it is put back for verifyNothingLeftOver: one answer
    // waiting and one timed out give 2, which its own call returns again.
    unusedAnswers += unused;
    form_.reset();
    verifyNothingLeftOver();
}

QTimer *whenModalOpens(std::function<void(QWidget *)> answer, int timeoutMs, bool optional)
{
    auto *timer = new QTimer(pendingAnswers());
    timer->setProperty(Optional, optional);
    auto elapsed = std::make_shared<int>(0);
    constexpr int step = 20;
    // The timer polls every 20 ms. With a limit of 5000 the total must exceed it, so the answer
    // gives up on tick 251, at 5020 ms without counting ticks spent on a progress window.
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        // The progress window of long work is no question to answer: wait
        // for what comes after it, however long the work takes.
        const bool progress = modal && modal->objectName() == QLatin1String("Progresso");
        if (!progress)
            *elapsed += step;
        if (modal && modal->isVisible() && !progress) {
            // Stopped before the answer runs, since an answer that opens another dialog starts a
            // nested event loop in which this timer would fire again. The deletion is deferred
            // because this lambda belongs to the timer's connection and is still running.
            timer->stop();
            timer->setParent(nullptr); // answered: no longer pending
            timer->deleteLater();
            answer(modal);
        } else if (*elapsed > timeoutMs) {
            timer->stop();
            if (!timer->property(Optional).toBool())
                ++unusedAnswers;
            timer->setParent(nullptr);
            timer->deleteLater();
        }
    });
    timer->start(step);
    return timer;
}

MessageCatcher::MessageCatcher(int timeoutMs)
    : text_(std::make_shared<QString>()), title_(std::make_shared<QString>()),
      icon_(std::make_shared<int>(-1)), seen_(std::make_shared<bool>(false))
{
    // The answer captures the shared pointers rather than this, so its results have somewhere to
    // go even if the catcher is destroyed meanwhile.
    timer_ = whenModalOpens(
        [text = text_, title = title_, icon = icon_, seen = seen_](QWidget *modal) {
            *seen = true;
            *title = modal->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                *text = box->text();
                *icon = box->icon();
                box->done(QMessageBox::Ok);
            } else {
                // For any other dialog only the title is recorded: the text stays empty and the
                // icon -1, while seen() is true.
                modal->close();
            }
        },
        timeoutMs, true);
}

MessageCatcher::~MessageCatcher()
{
    // Withdraws an answer still waiting; once the timer has deleted itself the pointer is null and
    // nothing happens.
    delete timer_.data();
}

} // namespace velmorath::test
