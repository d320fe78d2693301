#include "common/LongWork.h"

#include "common/ErrorBox.h"
#include "common/InputGate.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressDialog>

namespace velmorath {

namespace {

constexpr int Steps = 1000;
// Between a window shown in its parent's corner and the parent's edges.
constexpr int Margin = 24;
int showDelay = 500;

// A progress window. Without Cancelar the user cannot dismiss it: the work
// it reports cannot be stopped half-way. With it, Escape and closing the
// window cancel too.
class ProgressWindow : public QProgressDialog {
public:
    ProgressWindow(const QString &caption, QWidget *parent, bool cancellable, bool modal)
        : QProgressDialog(caption, QString(), 0, Steps, parent), cancellable_(cancellable)
    {
        setObjectName(QStringLiteral("Progresso"));
        setWindowTitle(AppTitle);
        if (cancellable)
            setCancelButtonText(QStringLiteral("Cancelar"));
        else
            setCancelButton(nullptr);
        setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
        setAutoReset(false);
        setAutoClose(false);
        setMinimumDuration(0);
    }
    void reject() override
    {
        if (cancellable_)
            cancel();
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        if (cancellable_)
            cancel();
    }

private:
    bool cancellable_;
};

} // namespace

LongWork::LongWork(QWidget *parent, const QString &caption, qint64 total, Stop stop)
    : parent_(parent), caption_(caption), total_(std::max<qint64>(total, 1)), stop_(stop)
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
    // Input reaches the window's Cancelar only: it is modal, and other
    // windows get none until it is shown. Behind a gate, it reaches what
    // the gate lets through.
    const bool cancellable = window_ && stop_ == Stop::Cancel;
    QCoreApplication::processEvents(cancellable || gate_ ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents);
    if (cancellable && window_->wasCanceled())
        throw CommandCancelled();
}

void LongWork::letInputTo(QWidget *widget, const QList<QAction *> &commands)
{
    // A modal window already shown would keep blocking it.
    Q_ASSERT(!window_);
    gate_ = std::make_unique<InputGate>(widget);
    for (QAction *command : commands)
        gate_->open(command);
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
    window_ = std::make_unique<ProgressWindow>(caption_, parent_, stop_ == Stop::Cancel, !gate_);
    if (gate_) {
        // Out of the way of the widget taking input, and leaving it the
        // focus.
        gate_->open(window_.get());
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        if (parent_) {
            const QSize size = window_->sizeHint();
            const QRect area = parent_->rect();
            window_->move(parent_->mapToGlobal(
                area.bottomRight() - QPoint(size.width() + Margin, size.height() + Margin)));
        }
    }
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
