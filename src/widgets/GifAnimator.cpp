/*
 * Loads a GIF whole into a list of frames and shows them one after another under a single-shot
 * timer. Loading pairs each image with its stored delay, shows frame 0 and arms the timer; each
 * timeout then moves on one frame and arms it again with that frame's own delay. Painting only
 * reads the current frame, so whatever changes current_ goes through showFrame, which asks for the
 * repaint.
 */
#include "widgets/GifAnimator.h"

#include <QMetaMethod>

#include <QBuffer>
#include <QFile>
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
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &GifAnimator::advance);
}

QList<int> GifAnimator::storedDelays(const QByteArray &gif)
{
    // Walks the blocks of a GIF: header, global table, then extensions and
    // images up to the trailer. Each image takes the delay of the graphic
    // control extension before it, 0 without one.
    QList<int> delays;
    // The -1 past the end is neither a block kind nor a positive length, so a file cut short ends
    // the walks.
    auto byte = [&gif](qsizetype at) { return at < gif.size() ? quint8(gif[at]) : -1; };
    // A sub-block is a length byte and that many bytes; a zero length ends the chain, and the
    // position after it is returned.
    auto skipSubBlocks = [&](qsizetype at) {
        while (at < gif.size() && byte(at) > 0)
            at += 1 + byte(at);
        return at + 1;
    };
    if (!gif.startsWith("GIF8") || gif.size() < 13)
        return {};
    qsizetype at = 13;
    // The top bit says that a colour table follows the 13 header bytes, the low three bits its
    // size: 7 gives 2 << 7 = 256 entries of 3 bytes, 768 in all.
    if (byte(10) & 0x80)
        at += 3 * (2 << (byte(10) & 7));
    int pending = 0;
    while (at < gif.size()) {
        const int kind = byte(at);
        if (kind == 0x3b)
            return delays;
        if (kind == 0x21) {
            // The delay is stored low byte first, in hundredths of a second: bytes 10 and 0 give
            // 100 ms.
            if (byte(at + 1) == 0xf9 && byte(at + 2) >= 4)
                pending = (byte(at + 4) | byte(at + 5) << 8) * 10;
            at = skipSubBlocks(at + 2);
        } else if (kind == 0x2c) {
            const int packed = byte(at + 9);
            at += 10;
            if (packed & 0x80)
                at += 3 * (2 << (packed & 7));
            // The extra byte skipped is the LZW code size, which stands before the image's
            // sub-blocks.
            at = skipSubBlocks(at + 1);
            delays.append(pending);
            pending = 0;
        } else {
            break;
        }
    }
    return delays; // cut short: the frames read so far
}

bool GifAnimator::load(const QString &fileName)
{
    timer_.stop();
    frames_.clear();
    QFile file(fileName);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    // Qt's reader turns short delays into 100 ms as browsers do; the control
    // uses the delays as stored.
    const QList<int> delays = storedDelays(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    while (reader.canRead()) {
        Frame frame;
        frame.image = reader.read();
        if (frame.image.isNull())
            break;
        // The list's size is the index of the frame about to be added. If the block walk found
        // fewer images than the reader, the reader's delay is used.
        frame.delayMs = delays.value(frames_.size(), reader.nextImageDelay());
        frames_.append(frame);
    }
    if (autoSize_ && !frames_.isEmpty())
        resize(pictureSize());
    // Must come before restartTimer, which takes the delay of current_.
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
    // After the last frame without looping the timer stays unarmed and that frame remains. With
    // looping, frame 2 of 3 gives 3 % 3 = 0.
    const int next = current_ + 1;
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

bool GifAnimator::reactsToClicks() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&GifAnimator::clicked));
}

void GifAnimator::mousePressEvent(QMouseEvent *event)
{
    pressed_ = event->button() == Qt::LeftButton;
}

void GifAnimator::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that began elsewhere, or a release outside the control, is no click. The flag is
    // cleared before the signal, so no member is touched after a listener that may close the
    // window.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
}

} // namespace velmorath
