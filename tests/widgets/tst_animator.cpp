// The animated picture control, on small GIFs written by the test itself.
#include "TestSupport.h"

#include "widgets/GifAnimator.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velmorath;

namespace {

// Checks the animated picture control against GIF files built byte by byte in memory and stored in
// a temporary folder, so that the tests choose their own colours, sizes and delays. makeGif turns
// a list of these frames into file bytes, write stores them and returns the path, and the control
// loads that path. The tests then ask the control for its state or read single pixels of what it
// paints through colorAt. As a frame has one plain colour, a single pixel tells which frame is
// showing.
struct GifFrame {
    QColor color;
    int delayCs; // hundredths of a second, as GIF stores them
};

// A minimal GIF89a writer: one global table of up to four colours, each frame
// a full canvas of one colour, looping forever. The image data is LZW with a
// clear code before every two pixels, so codes stay three bits wide.
QByteArray makeGif(QSize size, const QList<GifFrame> &frames)
{
    QByteArray gif("GIF89a");
    auto word = [&gif](int v) {
        gif.append(char(v & 0xff));
        gif.append(char((v >> 8) & 0xff));
    };
    word(size.width());
    word(size.height());
    gif.append(char(0xf1)); // global table of 4 entries
    gif.append('\0');
    gif.append('\0');
    QList<QColor> table;
    // Frames of the same colour share one table entry, so only different colours count towards the
    // four.
    for (const GifFrame &f : frames) {
        if (!table.contains(f.color))
            table.append(f.color);
    }
    Q_ASSERT(table.size() <= 4);
    // The header announces four entries, so the rest are filled with black: two colours give two
    // real entries and two black ones.
    for (int i = 0; i < 4; ++i) {
        const QColor c = table.value(i, Qt::black);
        gif.append(char(c.red())).append(char(c.green())).append(char(c.blue()));
    }
    // The length is passed because the literal holds zero bytes, where a plain append would stop.
    // The loop count of 0 means forever.
    gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const GifFrame &f : frames) {
        gif.append("\x21\xf9\x04\x00", 4);
        word(f.delayCs);
        gif.append("\x00\x00", 2);
        gif.append('\x2c');
        word(0), word(0), word(size.width()), word(size.height());
        gif.append('\0');
        gif.append('\x02'); // minimum code size
        QByteArray data;
        quint32 bits = 0;
        int count = 0;
        // Packs three-bit codes from the lowest bit up and hands over each full byte. For the
        // first colour, index 0, the codes 4, 0, 0 make nine bits: byte 0x04 goes out and one bit
        // waits for the next code.
        auto put = [&](int code) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xff));
                bits >>= 8;
                count -= 8;
            }
        };
        const int index = int(table.indexOf(f.color));
        // A 4 x 2 frame takes 4 clear codes, 8 pixels and the end code: 13 codes or 39 bits, so
        // four whole bytes and a fifth for the 7 bits left over.
        for (int p = 0; p < size.width() * size.height(); ++p) {
            if (p % 2 == 0)
                put(4);
            put(index);
        }
        put(5);
        if (count > 0)
            data.append(char(bits & 0xff));
        // A single byte holds each block's length, so a block stops at 255 bytes. The zero length
        // after the loop ends the image data.
        for (int i = 0; i < data.size(); i += 255) {
            const QByteArray block = data.mid(i, 255);
            gif.append(char(block.size())).append(block);
        }
        gif.append('\0');
    }
    gif.append('\x3b');
    return gif;
}

QColor colorAt(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

} // namespace

class TestAnimator : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;

    // Opening truncates the file, so data rows can reuse one name, and it is closed on return,
    // before the control loads it.
    QString write(const QString &name, const QByteArray &gif)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(gif);
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Shown delays stay within 50 to 10000 ms. A stored 7 is 70 ms and passes unchanged, 4 is 40
    // ms and rises to 50, 2000 is 20000 ms and drops to 10000.
    void delaysAreClamped_data()
    {
        QTest::addColumn<int>("storedCs");
        QTest::addColumn<int>("shownMs");
        QTest::newRow("none stored") << 0 << 50;
        QTest::newRow("10 ms") << 1 << 50;
        QTest::newRow("40 ms") << 4 << 50;
        QTest::newRow("exactly 50 ms") << 5 << 50;
        QTest::newRow("70 ms") << 7 << 70;
        QTest::newRow("1 s") << 100 << 1000;
        QTest::newRow("exactly 10 s") << 1000 << 10000;
        QTest::newRow("20 s") << 2000 << 10000;
        QTest::newRow("longest a GIF holds") << 65535 << 10000;
    }
    void delaysAreClamped()
    {
        QFETCH(int, storedCs);
        QFETCH(int, shownMs);
        const QString path = write(QStringLiteral("delay.gif"),
                                   makeGif({4, 2}, {{Qt::red, storedCs}, {Qt::blue, 7}}));
        GifAnimator animator;
        QVERIFY(animator.load(path));
        QCOMPARE(animator.frameCount(), 2);
        // The stored delay is reported unclamped: 65535 reads back as 655350 ms.
        QCOMPARE(animator.storedDelay(0), storedCs * 10);
        QCOMPARE(animator.shownDelay(0), shownMs);
        QCOMPARE(animator.shownDelay(1), 70);
        // No events have been processed since load, so a timer cannot have moved the control past
        // frame 0.
        QCOMPARE(animator.currentFrame(), 0);
        QVERIFY(animator.isRunning());
        QCOMPARE(animator.currentInterval(), shownMs);
    }

    void startsAtFirstFrameAndLoops()
    {
        const QString path = write(QStringLiteral("three.gif"),
                                   makeGif({4, 2}, {{Qt::red, 0}, {Qt::green, 0}, {Qt::blue, 0}}));
        GifAnimator animator;
        // Connected before load, because the sequence expected below begins with the signal for
        // frame 0.
        QSignalSpy frames(&animator, &GifAnimator::frameChanged);
        QVERIFY(animator.load(path));
        animator.resize(4, 2);
        QCOMPARE(animator.currentFrame(), 0);
        QCOMPARE(colorAt(&animator, {0, 0}), QColor(Qt::red));
        QTRY_VERIFY_WITH_TIMEOUT(frames.size() >= 5, 10000);
        QList<int> seen;
        for (const QList<QVariant> &args : frames)
            seen.append(args.at(0).toInt());
        // More changes may have arrived by now, so only the first five are compared: one full
        // round and the start of the next.
        QCOMPARE(seen.mid(0, 5), (QList<int>{0, 1, 2, 0, 1}));
    }

    void stretchesOrKeepsItsSize()
    {
        const QString path =
            write(QStringLiteral("one.gif"), makeGif({4, 2}, {{Qt::red, 10}, {Qt::blue, 10}}));
        QWidget window;
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(Qt::white));
        window.resize(60, 30);
        // Declared after its parent, so it is destroyed first and the window never tries to delete
        // an object on the stack.
        GifAnimator animator(&window);
        // The colour checks need the red frame to stay, and this file has two frames.
        animator.setAnimate(false);
        QVERIFY(animator.load(path));
        animator.setGeometry(0, 0, 40, 20);
        QCOMPARE(colorAt(&window, {2, 1}), QColor(Qt::red));
        QCOMPARE(colorAt(&window, {30, 15}), QColor(Qt::white)); // own size: 4 x 2
        animator.setStretch(true);
        QCOMPARE(colorAt(&window, {30, 15}), QColor(Qt::red));
        QCOMPARE(colorAt(&window, {39, 19}), QColor(Qt::red));
        QVERIFY(!animator.isRunning());
    }

    void autoSizeAndSingleFrame()
    {
        const QString path = write(QStringLiteral("still.gif"), makeGif({6, 3}, {{Qt::red, 0}}));
        GifAnimator animator;
        animator.setAutoSize(true);
        QVERIFY(animator.load(path));
        QCOMPARE(animator.size(), QSize(6, 3));
        QCOMPARE(animator.frameCount(), 1);
        QVERIFY(!animator.isRunning()); // a still picture needs no timer
    }

    void unreadableFileLeavesItEmpty()
    {
        GifAnimator animator;
        QVERIFY(!animator.load(dir_.filePath(QStringLiteral("missing.gif"))));
        QCOMPARE(animator.frameCount(), 0);
        QVERIFY(!animator.isRunning());
        animator.resize(10, 10);
        animator.grab(); // paints nothing, without failing
    }

    void clickIsReported()
    {
        const QString path = write(QStringLiteral("click.gif"), makeGif({8, 8}, {{Qt::red, 0}}));
        GifAnimator animator;
        animator.setAutoSize(true);
        QVERIFY(animator.load(path));
        animator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&animator));
        QSignalSpy clicks(&animator, &GifAnimator::clicked);
        QTest::mouseClick(&animator, Qt::LeftButton, {}, {4, 4});
        QCOMPARE(clicks.size(), 1);
        QTest::mouseClick(&animator, Qt::RightButton, {}, {4, 4});
        QCOMPARE(clicks.size(), 1);
    }
};

VELMORATH_TEST_MAIN(TestAnimator)
#include "tst_animator.moc"
