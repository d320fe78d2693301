// The About window: its controls, the activation sound and the two links.
#include "TestSupport.h"

#include "about/Autor.h"
#include "about/SoundChoice.h"
#include "common/Settings.h"
#include "mainwindow/Editor.h"
#include "platform/PlatformServices.h"
#include "platform/posix/AlsaSoundPlayer.h"
#include "textarea/RichEdit.h"
#include "widgets/GifAnimator.h"
#include "widgets/ShadowLabel.h"
#include "widgets/StatusLine.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <sndfile.h>

using namespace velmorath;
using platform::posix::AlsaSoundPlayer;
using platform::posix::SoundClip;

namespace {

// The seam around the sound device: records what would be played and takes
// a while, as a sound does.
class RecordingPlayer : public platform::SoundPlayer {
public:
    QStringList played;
    // Runs inside playSync, so a test can act while the sound counts as still playing.
    std::function<void()> whilePlaying;
    void playSync(const std::string &path) override
    {
        played.append(QString::fromStdString(path));
        if (whilePlaying)
            whilePlaying();
    }
};

// Records the links that would be opened and starts no program. isFile still asks the real disk
// and says no to a folder, so tests can set up its answers with real files.
class RecordingLauncher : public platform::Launcher {
public:
    QStringList urls;
    bool isFile(const std::string &path) override
    {
        return QFileInfo(QString::fromStdString(path)).isFile();
    }
    void startProgram(const std::string &) override {}
    void openUrl(const std::string &url) override { urls.append(QString::fromStdString(url)); }
};

// Makes an empty file and the folders above it. A failing QVERIFY returns from this helper only:
// the test is marked as failed, but its caller runs on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Leaves out windows that are closed but not yet deleted, so a test does not count them as open.
QList<TForm2 *> aboutWindows()
{
    QList<TForm2 *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *form = qobject_cast<TForm2 *>(w); form && form->isVisible())
            windows.append(form);
    }
    return windows;
}

} // namespace

// Each test gets its own main window, opened in init and closed in cleanup, while the temporary
// folder and the two recorders last for the whole run. Tests therefore share the files on disk and
// have to clear what would disturb them.
class TestAbout : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    RecordingPlayer player_;
    RecordingLauncher launcher_;
    test::MainWindowFixture main_;

    // Finds the new window by comparing the visible ones before and after the action, so it also
    // works with others already open; null when none appeared. The QPointer turns null once the
    // window is deleted, which is how the tests notice a close.
    QPointer<TForm2> open()
    {
        const QList<TForm2 *> before = aboutWindows();
        main_->Autor1->trigger();
        for (TForm2 *form : aboutWindows()) {
            if (!before.contains(form))
                return form;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Stands for drive C, so that the sound tests decide which files exist there.
        Settings::store()->setValue(Settings::DriveCKey, dir_.filePath(QStringLiteral("c")));
        Services::setSoundPlayer(&player_);
        Services::setLauncher(&launcher_);
    }
    void cleanupTestCase()
    {
        // The recorders are members of this object, so the services must drop their addresses
        // before it is destroyed.
        Services::setSoundPlayer(nullptr);
        Services::setLauncher(nullptr);
        Settings::store()->clear();
    }
    void init()
    {
        QVERIFY(main_.open());
        // The recorders outlive a test; what an earlier one left in them would spoil the counts of
        // the next.
        player_.played.clear();
        player_.whilePlaying = nullptr;
        launcher_.urls.clear();
    }
    // The About windows a test opened go with it; any other window left
    // open fails it.
    void cleanup()
    {
        // The list is a snapshot, so closing windows does not disturb the loop.
        for (TForm2 *form : aboutWindows())
            form->close();
        main_.close();
    }

    void windowLooksAsStored()
    {
        QPointer<TForm2> form = open();
        QVERIFY(form);
        QVERIFY(form->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form->size(), QSize(313, 251));
        const QRect desktop = form->screen()->virtualGeometry();
        // The window is centred over the whole virtual desktop, not over the one screen it is on.
        QCOMPARE(form->geometry().center().x(), desktop.center().x());
        // Reaches from -16 to 313 across and from -17 to 257 down, and so covers the whole window
        // of 313 by 251.
        QCOMPARE(form->RxGIFAnimator2->geometry(), QRect(-16, -17, 329, 274));
        QVERIFY(form->RxGIFAnimator2->stretch());
        QCOMPARE(form->RxGIFAnimator1->pos(), QPoint(112, 176));
        QCOMPARE(form->RxGIFAnimator1->toolTip(), QStringLiteral("Clique na imagem para Sair!"));
        for (QWidget *quiet :
             {static_cast<QWidget *>(form->RxGIFAnimator2), static_cast<QWidget *>(form->RxLabel2),
              static_cast<QWidget *>(form->Label1), static_cast<QWidget *>(form->Label2)})
            QVERIFY(quiet->toolTip().isEmpty());
        QCOMPARE(form->RxLabel2->text(), QStringLiteral("|§Velmorath§|"));
        QVERIFY(form->RxLabel2->font().bold());
        QCOMPARE(form->Label2->text(), QStringLiteral("Email:"));
        QCOMPARE(form->Label1->text(), Settings::DefaultAuthorEmail);
        QVERIFY(form->Label1->text().endsWith(QStringLiteral("@example.com")));
        QVERIFY(form->Label1->font().underline());
        // The colour the label is drawn in, not just the one it holds.
        auto drawn = [](QWidget *label) { return label->palette().color(label->foregroundRole()); };
        QCOMPARE(drawn(form->Label1), QColor(Qt::blue));
        QCOMPARE(drawn(form->Label2), QColor(Qt::white));
        QCOMPARE(form->Label1->cursor().shape(), Qt::PointingHandCursor);
        // A picture without frames is accepted here. Where there are some, a running timer also
        // shows that there is more than one, as a single frame starts none.
        if (form->RxGIFAnimator2->frameCount() > 0) {
            QCOMPARE(form->RxGIFAnimator2->currentFrame(), 0);
            QVERIFY(form->RxGIFAnimator2->isRunning());
        }
    }

    void closingPictureHintReachesMainWindow()
    {
        QPointer<TForm2> form = open();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::mouseMove(form->RxGIFAnimator1, QPoint(40, 15));
        // The hint arrives through events after the mouse move, so the check is repeated until it
        // shows or time runs out.
        QTRY_COMPARE(main_->Status->panelText(0), QStringLiteral("Clique na imagem para Sair!"));
    }

    void addressFromSettings()
    {
        Settings::store()->setValue(Settings::AuthorEmailKey, QStringLiteral("autor@example.org"));
        QPointer<TForm2> form = open();
        // Removed before the first check, since a failing check leaves the test at once and would
        // pass the setting on to later tests. The label and the link must still carry the address,
        // which shows that the window took it when it opened.
        Settings::store()->remove(Settings::AuthorEmailKey);
        QCOMPARE(form->Label1->text(), QStringLiteral("autor@example.org"));
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::mouseClick(form->Label1, Qt::LeftButton);
        QCOMPARE(launcher_.urls, QStringList{QStringLiteral("mailto:autor@example.org")});
        QVERIFY(form && form->isVisible()); // the window stays open
    }

    void otherClicksDoNothing()
    {
        QPointer<TForm2> form = open();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(150, 40)); // the background
        QTest::mouseClick(form, Qt::LeftButton, {}, form->RxLabel2->geometry().center());
        QTest::mouseClick(form, Qt::LeftButton, {}, form->Label2->geometry().center());
        // There is no change to wait for when nothing should happen, so a fixed time is given in
        // which a late close or link would show up.
        QTest::qWait(50);
        // The pointer is tested first, as a deleted window would leave it null.
        QVERIFY(form && form->isVisible());
        QVERIFY(launcher_.urls.isEmpty());
    }

    void closingPictureClosesItsWindowOnly()
    {
        QPointer<TForm2> first = open();
        QPointer<TForm2> second = open();
        // A second call of the action must give a window of its own, not bring back the first.
        QVERIFY(first && second && first != second);
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QTest::mouseClick(first->RxGIFAnimator1, Qt::LeftButton, {}, QPoint(40, 15));
        // Waits until the window is deleted, not just hidden, because only then does the QPointer
        // turn null.
        QTRY_VERIFY(!first);
        QVERIFY(second && second->isVisible());
        QVERIFY(main_->isVisible());
        QTest::mouseClick(second->RxGIFAnimator1, Qt::LeftButton, {}, QPoint(40, 15));
        QTRY_VERIFY(!second);
    }

    // A screen reader finds the closing picture as a graphic named by its
    // hint, and presses it as a click would; the moving picture above it,
    // which no click acts on, offers no press.
    void closingPictureCanBePressedByAScreenReader()
    {
        QPointer<TForm2> form = open();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QAccessibleInterface *still = QAccessible::queryAccessibleInterface(form->RxGIFAnimator2);
        QVERIFY(still);
        QCOMPARE(still->role(), QAccessible::Graphic);
        QVERIFY(still->actionInterface());
        QVERIFY(!still->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        QAccessibleInterface *closer = QAccessible::queryAccessibleInterface(form->RxGIFAnimator1);
        QVERIFY(closer);
        QCOMPARE(closer->role(), QAccessible::Graphic);
        QCOMPARE(closer->text(QAccessible::Name), QStringLiteral("Clique na imagem para Sair!"));
        QAccessibleActionInterface *actions = closer->actionInterface();
        QVERIFY(actions);
        // value(0) gives an empty string when there are no actions, so the check fails instead of
        // reading past the list.
        QCOMPARE(actions->actionNames().value(0), QAccessibleActionInterface::pressAction());
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(!form);
        QVERIFY(main_->isVisible());
    }

    void soundChoice_data()
    {
        QTest::addColumn<QString>("present"); // below the "C:\" folder
        QTest::addColumn<QString>("expected");
        // The file is made in a mixed spelling, and the path played must have exactly that
        // spelling.
        QTest::newRow("first present") << "WINDOWS/Media/microsoft office 2000/applause.wav"
                                       << "WINDOWS/Media/microsoft office 2000/applause.wav";
        // Nothing is created for this row, so the melody's path is expected although no such file
        // exists.
        QTest::newRow("first absent: the melody, untested") << ""
                                                            << "windows/media/Ctmelody.wav";
        // The slash at the end makes soundChoice create a folder with the sound's name, which must
        // not pass for the file.
        QTest::newRow("first a folder") << "windows/media/Microsoft office 2000/Applause.Wav/"
                                        << "windows/media/Ctmelody.wav";
    }
    void soundChoice()
    {
        QFETCH(QString, present);
        QFETCH(QString, expected);
        const QString driveC = dir_.filePath(QStringLiteral("c"));
        // The rows share one folder, so a file left by the row before would be found by this one.
        QDir(driveC).removeRecursively();
        if (present.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(driveC + QLatin1Char('/') + present));
        else if (!present.isEmpty())
            touch(driveC + QLatin1Char('/') + present);

        QPointer<TForm2> form = open();
        QVERIFY(QTest::qWaitForWindowActive(form));
        // Opening the window is not enough: the sound belongs to its activation, so the test waits
        // for that first and then for the one entry.
        QTRY_COMPARE(player_.played.size(), 1);
        QCOMPARE(player_.played.first(), driveC + QLatin1Char('/') + expected);
    }

    // Nothing else happens while the sound plays: events that arrive
    // meanwhile are handled only after the player has returned.
    void activationBlocksUntilSoundEnds()
    {
        QElapsedTimer clock;
        clock.start();
        qint64 playEnded = -1, keyHandled = -1;
        // The key press is only queued here, and the sleep handles no events. If anything ran an
        // event loop before the player returned, the key would reach the text too early and the
        // times would show it.
        player_.whilePlaying = [&] {
            QCoreApplication::postEvent(main_->RichE,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_B, {}, "b"));
            QThread::msleep(200);
            playEnded = clock.elapsed();
        };
        // Declared after the variables the lambda refers to, so it is destroyed before them and
        // takes the connection with it.
        QObject watcher;
        connect(main_->RichE, &TextArea::textChanged, &watcher, [&] {
            // Keeps the time of the first change only.
            if (keyHandled < 0)
                keyHandled = clock.elapsed();
        });
        main_->RichE->clear();
        // Clearing the text may itself have raised textChanged, so the mark is set back before the
        // part that counts.
        keyHandled = -1;
        QPointer<TForm2> form = open();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTRY_VERIFY(keyHandled >= 0);
        // Left at -1, playEnded would let the comparison below pass without any sound having been
        // played.
        QVERIFY(playEnded >= 0);
        // Equal times are allowed, as the key may be handled within the same millisecond in which
        // the sound ended.
        QVERIFY2(keyHandled >= playEnded,
                 qPrintable(QStringLiteral("%1 < %2").arg(keyHandled).arg(playEnded)));
    }

    void everyActivationPlays()
    {
        QPointer<TForm2> form = open();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTRY_COMPARE(player_.played.size(), 1);
        main_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
        // Activating the main window must add no sound; only the return to the About window makes
        // it two.
        QCOMPARE(player_.played.size(), 1);
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QTRY_COMPARE(player_.played.size(), 2);
    }

    // Past the seam: a file that cannot be read gives the default sound,
    // a readable one its own samples.
    void playerFallsBackToDefaultSound()
    {
        QList<SoundClip> heard;
        // The function given here receives each clip in place of the sound device, so the test can
        // compare the samples themselves.
        AlsaSoundPlayer player([&](const SoundClip &clip) { heard.append(clip); });
        player.playSync(dir_.filePath(QStringLiteral("missing.wav")).toStdString());
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first(), AlsaSoundPlayer::defaultSound());
        QVERIFY(!heard.first().samples.empty());

        const QString wav = dir_.filePath(QStringLiteral("tone.wav"));
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *file = sf_open(QFile::encodeName(wav).constData(), SFM_WRITE, &info);
        QVERIFY(file);
        const std::vector<short> samples = {1, -1, 200, -200, 3000, -3000};
        // The count is in frames, not samples: six values in two channels are 3 frames.
        sf_writef_short(file, samples.data(), 3);
        // Closing completes the file on disk, so it must come before the player reads it.
        sf_close(file);
        player.playSync(wav.toStdString());
        QCOMPARE(heard.size(), 2);
        QCOMPARE(heard.last().rate, 8000);
        QCOMPARE(heard.last().channels, 2);
        QCOMPARE(heard.last().samples, (std::vector<std::int16_t>{1, -1, 200, -200, 3000, -3000}));

        // This file exists and can be opened but holds no sound, a different case from the missing
        // one above.
        touch(dir_.filePath(QStringLiteral("empty.wav")));
        player.playSync(dir_.filePath(QStringLiteral("empty.wav")).toStdString());
        QCOMPARE(heard.last(), AlsaSoundPlayer::defaultSound());
    }

    // On a machine without a sound device this returns quietly.
    void devicePlayReturns()
    {
        // Made without a function to receive the clips, so this goes the way of the real device.
        // The test has no check of its own; it passes by returning.
        AlsaSoundPlayer player;
        player.playSync(dir_.filePath(QStringLiteral("missing.wav")).toStdString());
    }
};

VELMORATH_TEST_MAIN(TestAbout)
#include "tst_about.moc"
