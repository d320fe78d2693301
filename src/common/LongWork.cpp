#include "common/LongWork.h"

#include "common/ErrorBox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressDialog>

namespace velmorath {

namespace {

constexpr int Steps = 1000;
int showDelay = 500;

// A progress window the user cannot dismiss: the work it reports cannot be
// stopped half-way.
class ProgressWindow : public QProgressDialog {
public:
    ProgressWindow(const QString &caption, QWidget *parent)
        : QProgressDialog(caption, QString(), 0, Steps, parent)
    {
        setObjectName(QStringLiteral("Progresso"));
        setWindowTitle(AppTitle);
        setCancelButton(nullptr);
        setWindowModality(Qt::ApplicationModal);
        setAutoReset(false);
        setAutoClose(false);
        setMinimumDuration(0);
    }
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

LongWork::LongWork(QWidget *parent, const QString &caption, qint64 total)
    : parent_(parent), caption_(caption), total_(std::max<qint64>(total, 1))
{
    clock_.start();
}

LongWork::~LongWork() = default;

void LongWork::step(qint64 done)
{
    // Short work never builds the window.
    if (!window_ && clock_.elapsed() >= showDelay)
        showWindow();
    if (window_) {
        const int value = int(std::clamp<qint64>(done * Steps / total_, 0, Steps - 1));
        if (value != window_->value())
            window_->setValue(value);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LongWork::showNow()
{
    showWindow();
    window_->setRange(0, 0);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LongWork::showWindow()
{
    if (window_)
        return;
    window_ = std::make_unique<ProgressWindow>(caption_, parent_);
    window_->show();
}

int LongWork::showDelayMs()
{
    return showDelay;
}

void LongWork::setShowDelayMs(int ms)
{
    showDelay = ms;
}

} // namespace velmorath
