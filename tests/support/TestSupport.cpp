#include "TestSupport.h"

#include "common/Application.h"
#include "mainwindow/Editor.h"

#include <QMessageBox>
#include <QTimer>

namespace velmorath::test {

void setupForTests(QApplication &app)
{
    setupApplication(app);
}

static QObject *pendingAnswers()
{
    static QObject *owner = new QObject(qApp);
    return owner;
}

void cancelModalAnswers()
{
    // An answer may own another (a message catcher): each goes once.
    QList<QPointer<QTimer>> timers;
    for (QTimer *timer : pendingAnswers()->findChildren<QTimer *>())
        timers.append(timer);
    for (const QPointer<QTimer> &timer : timers)
        delete timer.data();
}

MainWindowFixture::MainWindowFixture() = default;
MainWindowFixture::~MainWindowFixture() = default;

bool MainWindowFixture::open()
{
    form_ = std::make_unique<TForm1>();
    form_->showCentred();
    return QTest::qWaitForWindowActive(form_.get());
}

void MainWindowFixture::close()
{
    cancelModalAnswers();
    // Windows the commands opened (the About window) go with the test.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != form_.get() && window->isVisible())
            window->close();
    form_.reset();
}

QTimer *whenModalOpens(std::function<void(QWidget *)> answer, int timeoutMs)
{
    auto *timer = new QTimer(pendingAnswers());
    auto elapsed = std::make_shared<int>(0);
    constexpr int step = 20;
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        // The progress window of long work is no question to answer: wait
        // for what comes after it, however long the work takes.
        const bool progress = modal && modal->objectName() == QLatin1String("Progresso");
        if (!progress)
            *elapsed += step;
        if (modal && modal->isVisible() && !progress) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        } else if (*elapsed > timeoutMs) {
            timer->stop();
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
    timer_ = whenModalOpens(
        [text = text_, title = title_, icon = icon_, seen = seen_](QWidget *modal) {
            *seen = true;
            *title = modal->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                *text = box->text();
                *icon = box->icon();
                box->done(QMessageBox::Ok);
            } else {
                modal->close();
            }
        },
        timeoutMs);
}

MessageCatcher::~MessageCatcher()
{
    delete timer_.data();
}

} // namespace velmorath::test
