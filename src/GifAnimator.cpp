/*
 * Decodes the frames of an image file up front and plays them on a widget. load fills frames_, and
 * each timeout runs advance, which shows the next frame and arms the timer again through
 * restartTimer. paintEvent draws the frame current_ names, so showFrame only has to change the
 * index, ask for a repaint and announce the change.
 */
#include "GifAnimator.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace velmorath {

int GifAnimator::clampDelay(int storedMs)
{
    return std::clamp(storedMs, MinDelayMs, MaxDelayMs);
}

GifAnimator::GifAnimator(QWidget *parent) : QWidget(parent)
{
    // Single shot because the delay can differ from frame to frame; advance starts the timer anew.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &GifAnimator::advance);
}

bool GifAnimator::load(const QString &fileName)
{
    timer_.stop();
    frames_.clear();
    QImageReader reader(fileName);
    while (reader.canRead()) {
        Frame frame;
        // The delay a frame is shown for is the one read with it.
        frame.image = reader.read();
        // A frame that fails to decode ends the loading, but the frames before it are kept and can
        // play.
        if (frame.image.isNull())
            break;
        frame.delayMs = reader.nextImageDelay();
        frames_.append(frame);
    }
    if (autoSize_ && !frames_.isEmpty())
        resize(pictureSize());
    // Also reached with no frames: paintEvent then draws nothing and restartTimer leaves the timer
    // stopped.
    showFrame(0);
    restartTimer();
    return !frames_.isEmpty();
}

QSize GifAnimator::pictureSize() const
{
    return frames_.isEmpty() ? QSize() : frames_.constFirst().image.size();
}

void GifAnimator::setStretch(bool on)
{
    stretch_ = on;
    update();
}

void GifAnimator::setAutoSize(bool on)
{
    autoSize_ = on;
    if (on && !frames_.isEmpty())
        resize(pictureSize());
}

void GifAnimator::setAnimate(bool on)
{
    animate_ = on;
    restartTimer();
}

void GifAnimator::showFrame(int frame)
{
    current_ = frame;
    update();
    emit frameChanged(frame);
}

void GifAnimator::restartTimer()
{
    if (animate_ && frames_.size() > 1)
        timer_.start(shownDelay(current_));
    else
        timer_.stop();
}

void GifAnimator::advance()
{
    const int next = current_ + 1;
    // With three frames, next is 3 after the last: without loop_ that frame stays and the timer is
    // not started again, otherwise 3 % 3 returns to frame 0.
    if (next >= frames_.size() && !loop_)
        return;
    showFrame(next % int(frames_.size()));
    restartTimer();
}

void GifAnimator::paintEvent(QPaintEvent *)
{
    if (frames_.isEmpty())
        return;
    QPainter painter(this);
    const QImage &image = frames_.at(current_).image;
    if (stretch_)
        painter.drawImage(rect(), image);
    else
        painter.drawImage(0, 0, image);
}

void GifAnimator::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void GifAnimator::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
}

} // namespace velmorath
