// The committed animations: frame counts, sizes, delays and looping as the
// windows rely on them.
#include "TestSupport.h"

#include "widgets/GifAnimator.h"

#include <QFile>
#include <QImageReader>

// Checks each listed animation twice against the same expected values: first decoded frame by
// frame with Qt's own image reader, then loaded into the control. A row holds the file name, the
// picture size and one delay in milliseconds per frame. A row whose file is absent is skipped
// without stopping the others.
class TestGif : public QObject {
    Q_OBJECT
private slots:
    void animations_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<int>>("delays"); // empty for a still picture
        // Round brackets give count and value: eleven frames of 100 ms, then one of 1000, so
        // twelve frames and 2100 ms a round.
        QList<int> background(11, 100);
        background.append(1000);
        QTest::newRow("About background") << "RxGIFAnimator2.gif" << QSize(160, 100) << background;
        QTest::newRow("About closing picture")
            << "RxGIFAnimator1.gif" << QSize(88, 31) << QList<int>();
        QTest::newRow("password column") << "coluna.gif" << QSize(38, 38) << QList<int>(14, 70);
    }
    void animations()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(QList<int>, delays);
        const QString path = QStringLiteral(":/animations/") + file;
        if (!QFile::exists(path))
            QSKIP(qPrintable(file + QStringLiteral(" is not in this tree yet")));

        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("gif"));
        QCOMPARE(reader.size(), size);
        const int frames = delays.isEmpty() ? 1 : int(delays.size());
        QCOMPARE(reader.imageCount(), frames);
        if (frames > 1)
            QCOMPARE(reader.loopCount(), -1); // forever
        QList<int> read;
        while (reader.canRead()) {
            const QImage image = reader.read();
            QVERIFY(!image.isNull());
            QCOMPARE(image.size(), size);
            // Asked after read, when it gives the delay of the frame just decoded.
            read.append(reader.nextImageDelay());
        }
        QCOMPARE(int(read.size()), frames);
        if (!delays.isEmpty())
            QCOMPARE(read, delays);

        velmorath::GifAnimator animator;
        QVERIFY(animator.load(path));
        QCOMPARE(animator.frameCount(), frames);
        QCOMPARE(animator.pictureSize(), size);
        QCOMPARE(animator.isRunning(), frames > 1);
        // Stored delays are compared, since the control may clamp the ones it shows.
        for (int i = 0; i < int(delays.size()); ++i)
            QCOMPARE(animator.storedDelay(i), delays.at(i));
    }
};

VELMORATH_TEST_MAIN(TestGif)
#include "tst_gif.moc"
