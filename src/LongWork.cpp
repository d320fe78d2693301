/*
 * Shows a modal progress window while work runs in the caller. The caller reports through step,
 * which scales the amount to thousandths and lets pending events run so that the window can appear
 * and repaint; showNow switches to a busy bar instead.
 */
#include "LongWork.h"

#include "ErrorBox.h"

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
    using QProgressDialog::QProgressDialog;
    // Escape ends up here; closing by the window frame goes through closeEvent.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

// A total of at least 1 keeps the division in step valid for empty work.
LongWork::LongWork(QWidget *parent, const QString &caption, qint64 total)
    : window_(std::make_unique<ProgressWindow>(caption, QString(), 0, Steps, parent)),
      total_(std::max<qint64>(total, 1))
{
    window_->setObjectName(QStringLiteral("Progresso"));
    window_->setWindowTitle(AppTitle);
    window_->setCancelButton(nullptr);
    window_->setWindowModality(Qt::ApplicationModal);
    window_->setAutoReset(false);
    window_->setAutoClose(false);
    window_->setMinimumDuration(showDelay);
    // Starts the clock after which the window shows itself.
    window_->setValue(0);
}

LongWork::~LongWork() = default;

void LongWork::step(qint64 done)
{
    // With a total of 200, 50 done gives 250; 200 done gives 999, short of the maximum.
    const int value = int(std::clamp<qint64>(done * Steps / total_, 0, Steps - 1));
    if (value != shownValue_) {
        shownValue_ = value;
        window_->setValue(value);
    }
    // Leaving out user input keeps clicks and keys from starting another command during the work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LongWork::showNow()
{
    window_->setRange(0, 0);
    window_->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
