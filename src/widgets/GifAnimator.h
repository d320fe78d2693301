#pragma once

#include <QImage>
#include <QTimer>
#include <QVector>
#include <QWidget>

namespace velmorath {

// An animated picture: shows the frames of a GIF, each for its stored delay
// held between 50 ms and 10 s, starting at the first frame, looping. The
// picture is drawn at its own size or stretched over the control. A click
// raises clicked().
class GifAnimator : public QWidget {
    Q_OBJECT
public:
    static constexpr int MinDelayMs = 50;
    static constexpr int MaxDelayMs = 10000;
    static int clampDelay(int storedMs);
    // The delay each image of a GIF stores, in milliseconds, in file order.
    static QList<int> storedDelays(const QByteArray &gif);

    explicit GifAnimator(QWidget *parent = nullptr);

    // Reads every frame; false when the file cannot be read (the control then
    // stays empty). Starts again at the first frame.
    bool load(const QString &fileName);

    void setStretch(bool on);
    bool stretch() const { return stretch_; }
    // Makes the control exactly the picture's size.
    void setAutoSize(bool on);
    void setAnimate(bool on);
    bool animate() const { return animate_; }
    void setLoop(bool on) { loop_ = on; }

    int frameCount() const { return int(frames_.size()); }
    int currentFrame() const { return current_; }
    QSize pictureSize() const;
    // The delay the file stores for a frame, and how long it is shown.
    int storedDelay(int frame) const { return frames_.value(frame).delayMs; }
    int shownDelay(int frame) const { return clampDelay(storedDelay(frame)); }
    // Whether a click does anything here (something listens to clicked()),
    // and a click as a screen reader's press action makes it.
    bool reactsToClicks() const;
    void click() { emit clicked(); }

    // The running frame timer, for tests.
    bool isRunning() const { return timer_.isActive(); }
    int currentInterval() const { return timer_.interval(); }

signals:
    void clicked();
    void frameChanged(int frame);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Frame {
        QImage image;
        int delayMs = 0;
    };
    void showFrame(int frame);
    void advance();
    void restartTimer();

    QVector<Frame> frames_;
    QTimer timer_;
    int current_ = 0;
    bool stretch_ = false;
    bool autoSize_ = false;
    bool animate_ = true;
    bool loop_ = true;
    bool pressed_ = false;
};

} // namespace velmorath
