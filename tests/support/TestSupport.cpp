#include "TestSupport.h"

#include "Application.h"

#include <QMessageBox>
#include <QTimer>

namespace velmorath::test {

void setupForTests(QApplication &app)
{
    setupApplication(app);
}

void whenModalOpens(std::function<void(QWidget *)> answer, int timeoutMs)
{
    auto *timer = new QTimer(qApp);
    auto elapsed = std::make_shared<int>(0);
    constexpr int step = 20;
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        *elapsed += step;
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        } else if (*elapsed > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(step);
}

MessageCatcher::MessageCatcher(int timeoutMs)
    : text_(std::make_shared<QString>()), title_(std::make_shared<QString>()),
      icon_(std::make_shared<int>(-1)), seen_(std::make_shared<bool>(false))
{
    whenModalOpens(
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

} // namespace velmorath::test
