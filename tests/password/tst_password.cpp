// The password window: the check, its messages, the wallpaper and the close;
// the stored hash.
#include "LockHolder.h"
#include "TestSupport.h"

#include "common/Settings.h"
#include "mainwindow/Editor.h"
#include "password/PasswordCheck.h"
#include "password/password.h"
#include "platform/PlatformServices.h"
#include "platform/posix/PosixRegistry.h"
#include "platform/posix/RegistryFile.h"
#include "widgets/GifAnimator.h"
#include "widgets/ShadowLabel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>

using namespace velmorath;
using platform::posix::RegistryFile;

namespace {

// Every message box that opens while the log lives, answered with OK, with
// what the probe saw while it was up.
class MessageLog {
public:
    QStringList texts() const { return state_->texts; }
    QStringList seenWhileShown() const { return state_->seen; }
    // Called while a box is still up, before it is answered. The callback holds a pointer to this
    // member and reads it at that moment, so a test may set it after the log is made; left unset,
    // an empty string is recorded for the box.
    std::function<QString()> probe;

    // The log listens from here on, so it must be made before the keystroke that may open a box.
    MessageLog() { arm(state_, &probe); }
    ~MessageLog()
    {
        // A callback may still hold the state after the log is gone. The flag makes it return
        // before it follows the probe pointer, which would by then point into a destroyed log.
        state_->over = true;
        // The pointer turns null by itself when the timer has already gone, and deleting null does
        // nothing.
        delete state_->waiting.data();
    }

private:
    // Kept apart from the log and shared with the armed callback, so that the callback can still
    // read the over flag when it outlives the log.
    struct State {
        QStringList texts, seen;
        bool over = false;
        QPointer<QTimer> waiting;
    };
    // Whether any box comes is what the log tells: its answers may go unused.
    static void arm(std::shared_ptr<State> state, std::function<QString()> *probe)
    {
        state->waiting = test::whenModalOpens(
            [state, probe](QWidget *modal) {
                if (state->over)
                    return; // the test that wanted these is gone
                auto *box = qobject_cast<QMessageBox *>(modal);
                // A modal window that is no message box is logged by its title and closed further
                // down, so that it cannot block the test.
                state->texts.append(box ? box->text() : modal->windowTitle());
                // Both lists grow by one entry for each box, so the entry at an index here belongs
                // to the text at the same index.
                state->seen.append(*probe ? (*probe)() : QString());
                // Armed again before the box is answered: the answer lets the code behind the box
                // go on, and that may open the next one at once, as when the thank-you message is
                // followed by a registry error.
                arm(state, probe);
                if (box)
                    box->done(QMessageBox::Ok);
                else
                    modal->close();
            },
            10000, true);
    }
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Types text key by key; letters beyond ASCII arrive as key events
// carrying their text, as a keyboard layout sends them.
void typeText(QWidget *widget, const QString &text)
{
    // Sends one click for each character, so the field goes through every length on the way; text
    // put in with setText skips those steps.
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

// Takes the place of the real desktop: it counts the requests to apply the wallpaper and changes
// nothing on the machine that runs the tests.
class CountingDesktop : public platform::Desktop {
public:
    int applied = 0;
    void applyWallpaperSettings() override { ++applied; }
};

} // namespace

// Drives the password window through the main window's button and judges it by what can be seen
// outside: the messages, the registry file on disk, the count of applied wallpapers and whether
// the window still exists. The folder and the counting desktop last for the whole run; the main
// window, the registry file and the stored password start afresh for each test and each data row.
class TestPassword : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString registry_;
    CountingDesktop desktop_;
    test::MainWindowFixture main_;

    // Loads the file anew at each call, so it tells what has reached the disk at that moment. A
    // value that is not there gives an empty string, which the tests read as nothing written.
    QString storedWallpaper() const
    {
        RegistryFile store;
        store.load(registry_);
        return store.string(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("Wallpaper"))
            .value_or(QString());
    }

    // Clicks the button and returns the TForm3 that was not among the top-level windows before, so
    // it finds the new window even while older ones are open. Returns null if none appeared.
    // Callers keep the result in a QPointer, because the window is deleted once closed.
    TForm3 *openWindow()
    {
        const auto before = QApplication::topLevelWidgets();
        QTest::mouseClick(main_->SpeedButton1, Qt::LeftButton);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *form = qobject_cast<TForm3 *>(w); form && !before.contains(w))
                return form;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        Services::setDesktop(&desktop_);
    }
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // what the one before it stored.
    void init()
    {
        QVERIFY(main_.open());
        registry_ = dir_.filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
        // Without this a wallpaper written by an earlier row would still be found, and the checks
        // that nothing was written would fail.
        QFile::remove(registry_);
        // Set for each test and not once for the run, because wallpaperFailureKeepsWindowOpen puts
        // a failing factory in its place.
        Services::setRegistryFactory(
            [this] { return std::make_unique<platform::posix::PosixRegistry>(registry_); });
        desktop_.applied = 0;
        Settings::resetPassword();
    }
    void cleanup() { main_.close(); }
    void cleanupTestCase()
    {
        // The desktop is a member of this object and the factory captures it, so both are
        // withdrawn before the object goes away.
        Services::setDesktop(nullptr);
        Services::setRegistryFactory({});
    }

    // Compares the window's fixed looks: title, size, colours, buttons, texts, the field and the
    // two animations, and that the field has the focus once the window is active.
    void windowLooksAsStored()
    {
        QPointer<TForm3> form = openWindow();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QCOMPARE(form->windowTitle(), QStringLiteral("Password:"));
        QCOMPARE(form->size(), QSize(244, 150));
        QCOMPARE(form->palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(
            !(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        const QStringList lines = {form->RxLabel1->text(), form->RxLabel2->text(),
                                   form->RxLabel3->text(), form->RxLabel4->text()};
        QCOMPARE(lines, (QStringList{"Digite a senha Correta...", "Dica: Faz Parte do Meu",
                                     "CodiNome...", "HEHEHEHEHEHEHE..."}));
        QCOMPARE(form->Edit1->geometry(), QRect(92, 16, 65, 21));
        QCOMPARE(form->Edit1->echoMode(), QLineEdit::Password);
        // The echo mode tells that the text is masked but not with which character; that comes
        // from the field's style.
        QCOMPARE(form->Edit1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), int('*'));
        for (GifAnimator *column : {form->RxGIFAnimator1, form->RxGIFAnimator2}) {
            if (column->frameCount() == 0)
                continue; // the picture is not in this tree yet
            QCOMPARE(column->size(), QSize(38, 38));
            // Looked at before the wait for activation below, which runs the event loop and could
            // let the animation move on.
            QCOMPARE(column->currentFrame(), 0);
            QVERIFY(column->isRunning());
        }
        // The application's focus widget belongs to the active window, so the focus can be
        // compared only after this wait.
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(QApplication::focusWidget(), form->Edit1);
        form->close();
        // Deletion may come after close returns, so the event loop runs until the guarded pointer
        // turns null.
        QTRY_VERIFY(!form);
    }

    void check_data()
    {
        QTest::addColumn<QString>("password"); // empty: the default
        QTest::addColumn<QString>("typed");    // typed key by key
        QTest::addColumn<QString>("pasted");   // put in whole before typing
        QTest::addColumn<int>("backspaces");   // pressed after that
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("fieldAfter");
        QTest::addColumn<bool>("closed");
        const QString valid = QStringLiteral("Senha válida! Obrigado por utilizar o meu Programa!");
        const QString invalid = QStringLiteral("Senha Inválida!");
        QTest::newRow("exact") << ""
                               << "velmora"
                               << "" << 0 << QStringList{valid} << "" << true;
        QTest::newRow("all capitals") << ""
                                      << "VELMORA"
                                      << "" << 0 << QStringList{valid} << "" << true;
        QTest::newRow("mixed case") << ""
                                    << "vElMoRa"
                                    << "" << 0 << QStringList{valid} << "" << true;
        // Below seven characters nothing is checked: no message comes and the text stays in the
        // field.
        QTest::newRow("six characters") << ""
                                        << "velmor"
                                        << "" << 0 << QStringList{} << "velmor" << false;
        // The check looks at the length after each change, not at the number of keys pressed:
        // eight characters are left alone, and one backspace makes them velmora, seven, which is
        // accepted.
        QTest::newRow("eight pasted, then trimmed to seven")
            << ""
            << ""
            << "velmorax" << 1 << QStringList{valid} << "" << true;
        QTest::newRow("eight pasted stay")
            << ""
            << ""
            << "velmorax" << 0 << QStringList{} << "velmorax" << false;
        // Seven characters that do not match give the message and an emptied field, and the window
        // stays.
        QTest::newRow("wrong seven") << ""
                                     << "velmorb"
                                     << "" << 0 << QStringList{invalid} << "" << false;
        QTest::newRow("own password") << "Segredo"
                                      << "sEGREDO"
                                      << "" << 0 << QStringList{valid} << "" << true;
        QTest::newRow("default no longer accepted")
            << "Segredo"
            << "velmora"
            << "" << 0 << QStringList{invalid} << "" << false;
        // Case is ignored for ASCII letters alone: VELMOR matches velmor while á is compared as it
        // is. The next row differs in just that letter, Á for á, and is refused.
        QTest::newRow("accented letter, same case") << "velmorá"
                                                    << "VELMORá"
                                                    << "" << 0 << QStringList{valid} << "" << true;
        QTest::newRow("accented letter, other case")
            << "velmorá"
            << "VELMORÁ"
            << "" << 0 << QStringList{invalid} << "" << false;
    }
    // Opens the window, puts in the pasted text, types, presses the backspaces, and then compares
    // the messages and either the closed window with its wallpaper or the open one with its field.
    void check()
    {
        QFETCH(QString, password);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(int, backspaces);
        QFETCH(QStringList, messages);
        QFETCH(QString, fieldAfter);
        QFETCH(bool, closed);
        // An empty column keeps the default password that init has put back.
        if (!password.isEmpty())
            QCOMPARE(Settings::setPasswordHash(PasswordCheck::hash(password)),
                     Settings::WriteResult::Written);

        QPointer<TForm3> form = openWindow();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        // Made before the first change to the field, since a message box can open inside the very
        // call that changes the text and would hold the test until answered.
        MessageLog log;
        if (!pasted.isEmpty())
            form->Edit1->setText(pasted);
        typeText(form->Edit1, typed);
        for (int i = 0; i < backspaces; ++i)
            QTest::keyClick(form->Edit1, Qt::Key_Backspace);
        // For the rows that expect no message: one that came late would still be logged before the
        // comparison.
        QTest::qWait(100);
        QCOMPARE(log.texts(), messages);
        if (closed) {
            QTRY_VERIFY(!form);
            QCOMPARE(storedWallpaper(), QStringLiteral("C:\\windows\\nuvens.bmp"));
        } else {
            QVERIFY(form && form->isVisible());
            QCOMPARE(form->Edit1->text(), fieldAfter);
            QVERIFY(storedWallpaper().isEmpty());
            // The refused text must be gone from the field, or abc would be added to it. Three
            // characters are too few to start another check.
            if (!messages.isEmpty()) { // the user can type again at once
                MessageLog again;
                QTest::keyClicks(form->Edit1, QStringLiteral("abc"));
                QCOMPARE(form->Edit1->text(), QStringLiteral("abc"));
            }
            form->close();
            QTRY_VERIFY(!form);
        }
        // An accepted password applies the wallpaper exactly once; closing the window without one
        // never does.
        QCOMPARE(desktop_.applied, closed ? 1 : 0);
    }

    // Only a missing setting means the default password; anything damaged
    // refuses every password and says how to mend it.
    void storedSetting_data()
    {
        QTest::addColumn<QByteArray>("settings"); // the file's bytes, or <none>, or <folder>
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer"); // valid, invalid or damaged
        // One salted hash serves all the rows that need it, so the damaged ones differ from the
        // good one just in the damage.
        const QByteArray own = PasswordCheck::hash(QStringLiteral("Segredo"));
        const QByteArray quoted = "[password]\nhash=\"" + own + "\"\n";
        // Builds a settings text from the good hash with its memory and pass counts exchanged,
        // leaving salt and digest alone. The memory limit is divided by 1024 because the m field
        // counts KiB.
        const auto withCost = [&](const char *cost) {
            QByteArray changed = own;
            const QByteArray toolCost =
                "m=" + QByteArray::number(PasswordCheck::MemLimitBytes / 1024) +
                ",t=" + QByteArray::number(PasswordCheck::OpsLimit);
            // If the text to be exchanged were not there, the replacement would change nothing and
            // the rows would test an intact hash, so the run ends instead.
            if (!changed.contains(toolCost))
                qFatal("the tool's hash does not hold %s", toolCost.constData());
            changed.replace(toolCost, cost);
            return "[password]\nhash=\"" + changed + "\"\n";
        };
        QByteArray noise;
        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        QRandomGenerator random(10);
        for (int i = 0; i < 200; ++i)
            noise += char(random.bounded(256));
        // The byte 0xFF occurs nowhere in UTF-8, so the noise is not valid UTF-8 whatever the
        // generator yields.
        noise += "\xFF";
        QTest::newRow("no settings file") << QByteArray("<none>") << "velmora"
                                          << "valid";
        QTest::newRow("no password setting") << QByteArray("[about]\nemail=a@b.c\n") << "VELMORA"
                                             << "valid";
        QTest::newRow("own password") << quoted << "sEGREDO"
                                      << "valid";
        QTest::newRow("own password, default refused") << quoted << "velmora"
                                                       << "invalid";
        QTest::newRow("without quotes") << "[password]\nhash=" + own + "\n"
                                        << "velmora"
                                        << "damaged";
        // The hash itself is whole and the typed password is the one it was made from; the missing
        // quotes alone make the setting count as damaged.
        QTest::newRow("without quotes, own password") << "[password]\nhash=" + own + "\n"
                                                      << "Segredo"
                                                      << "damaged";
        QTest::newRow("byte array") << "[password]\nhash=@ByteArray(" + own + ")\n"
                                    << "velmora"
                                    << "damaged";
        QTest::newRow("number") << QByteArray("[password]\nhash=1234567\n") << "velmora"
                                << "damaged";
        QTest::newRow("empty") << QByteArray("[password]\nhash=\n") << "velmora"
                               << "damaged";
        QTest::newRow("random bytes as value") << "[password]\nhash=\"" + noise + "\"\n"
                                               << "velmora"
                                               << "damaged";
        QTest::newRow("random bytes as file") << noise << "velmora"
                                              << "damaged";
        // Something that cannot be read as a file is still not a missing file, so the default
        // password must not come back into force.
        QTest::newRow("a folder in its place") << QByteArray("<folder>") << "velmora"
                                               << "damaged";
        QTest::newRow("another algorithm")
            << QByteArray("[password]\nhash=\"$argon2i$v=19$m=4096,t=1,p=1$"
                          "AAAAAAAAAAAAAAAAAAAAAA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\"\n")
            << "velmora"
            << "damaged";
        // The right password is typed, so the refusal comes from the cost. Argon2 mixes its costs
        // into the digest, so a check that did run with the changed ones would answer invalid; the
        // answer damaged shows that the setting was turned down before that.
        QTest::newRow("60 passes") << withCost("m=4096,t=60") << "Segredo"
                                   << "damaged";
        // 4194304 KiB are 4 GiB: a check that honoured this cost would try to take that much
        // memory while the window waits.
        QTest::newRow("4 GiB of memory") << withCost("m=4194304,t=1") << "Segredo"
                                         << "damaged";
        QTest::newRow("cost above the tool's") << withCost("m=65536,t=3") << "Segredo"
                                               << "damaged";
    }
    // Puts the settings in place before the window opens, types once and compares the single
    // message. An accepted password ends the test early; the other two answers share the checks
    // that the window stays, its field is empty and no wallpaper is stored.
    void storedSetting()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        const QString path = Settings::fileName();
        QFile::remove(path);
        if (settings == "<folder>") {
            QVERIFY(QDir().mkpath(path));
        } else if (settings != "<none>") {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            // The file object ends with this block, which flushes and closes it before the window
            // reads the settings.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(settings);
        }

        QPointer<TForm3> form = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        MessageLog log;
        typeText(form->Edit1, typed);
        // Cleared away before the first comparison, because a failing one leaves the function at
        // once and would leave the folder or the bad file to later tests. Of the two calls, rmdir
        // takes an empty folder and remove takes a file.
        QDir().rmdir(path);
        QFile::remove(path);
        if (answer == "valid") {
            QCOMPARE(log.texts(), QStringList{QStringLiteral(
                                      "Senha válida! Obrigado por utilizar o meu Programa!")});
            QTRY_VERIFY(!form);
            return;
        }
        // A quote mark ends it: the error box adds no full stop.
        const QString expected =
            answer == "invalid"
                ? QStringLiteral("Senha Inválida!")
                : QStringLiteral("A senha guardada nas configurações (%1) está danificada: "
                                 "nenhuma senha é aceita. Para voltar à senha original, execute "
                                 "\"velmorath-password --reset\"")
                      .arg(path);
        QCOMPARE(log.texts(), QStringList{expected});
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->Edit1->text(), QString());
        QVERIFY(storedWallpaper().isEmpty());
        form->close();
        QTRY_VERIFY(!form);
    }

    // The file holding the hash is readable by its owner only; one written
    // readable by all is tightened.
    void settingsFileIsPrivate_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file readable by all") << true;
    }
    void settingsFileIsPrivate()
    {
        // Checks the two ways to tight permissions apart: first through storing a hash, then
        // through tightenFiles on a file made readable by all once more.
        QFETCH(bool, existing);
        const QString path = Settings::fileName();
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        const auto everyone = ownerOnly | QFile::ReadGroup | QFile::ReadOther;
        QFile::remove(path);
        if (existing) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[about]\nemail=a@b.c\n");
            file.close();
            QVERIFY(QFile::setPermissions(path, everyone));
        }
        QCOMPARE(Settings::setPasswordHash(PasswordCheck::hash(QStringLiteral("Segredo"))),
                 Settings::WriteResult::Written);
        // The mask drops the bits 0x0F00, in which Qt reports what the current user may do; they
        // repeat the owner's bits when that user owns the file. Read and write for the owner then
        // read as 0x6600, and masked as 0x6000, which is ownerOnly.
        QCOMPARE(QFile::permissions(path) & 0xF0FF, ownerOnly);
        QVERIFY(QFile::setPermissions(path, everyone));
        Settings::tightenFiles();
        QCOMPARE(QFile::permissions(path) & 0xF0FF, ownerOnly);
        // Tightening must change the permissions alone: the stored hash is still there and
        // readable.
        QCOMPARE(Settings::storedPassword().state, Settings::StoredPassword::State::Present);
    }

    // Pins the order of an accepted password: the message first, with nothing yet changed, then
    // the wallpaper written and applied, and the window gone last.
    void messageThenWallpaperThenClose()
    {
        QPointer<TForm3> form = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        MessageLog log;
        // Joins the stored wallpaper, the count of applications and the window's visibility, so
        // the expected |0|1 reads: nothing stored, nothing applied, window still open behind the
        // message.
        log.probe = [&] {
            return QStringLiteral("%1|%2|%3")
                .arg(storedWallpaper())
                .arg(desktop_.applied)
                .arg(form && form->isVisible());
        };
        // Looks at the moment of deletion itself: the wallpaper must have been applied by then,
        // which a look after the event could not tell.
        connect(form.data(), &QObject::destroyed, this, [&] { QCOMPARE(desktop_.applied, 1); });
        QTest::keyClicks(form->Edit1, QStringLiteral("velmora"));
        QCOMPARE(log.seenWhileShown(), QStringList{QStringLiteral("|0|1")});
        QCOMPARE(storedWallpaper(), QStringLiteral("C:\\windows\\nuvens.bmp"));
        QCOMPARE(desktop_.applied, 1);
        // The window may be hidden and waiting for its deletion or already deleted; both are right
        // here.
        QVERIFY(!form || !form->isVisible());
        QTRY_VERIFY(!form);
        QVERIFY(main_->isVisible());
    }

    // Lets the password be accepted and the registry write fail: the thank-you message is followed
    // by the error, and the window stays open for another try.
    void wallpaperFailureKeepsWindowOpen()
    {
        // A plain file stands where the registry's path needs a folder, so the file below it
        // cannot be created, whatever the rights of the user running the tests.
        QFile blocker(dir_.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Services::setRegistryFactory([this] {
            return std::make_unique<platform::posix::PosixRegistry>(
                dir_.filePath(QStringLiteral("blocker/HKEY_CURRENT_USER.reg")));
        });
        QPointer<TForm3> form = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        MessageLog log;
        QTest::keyClicks(form->Edit1, QStringLiteral("VELMORA"));
        QTRY_COMPARE(log.texts().size(), 2);
        QCOMPARE(log.texts().at(0),
                 QStringLiteral("Senha válida! Obrigado por utilizar o meu Programa!"));
        // Just the start is compared, since the reason after it can differ.
        QVERIFY2(log.texts().at(1).startsWith(QStringLiteral("Falha ao criar chave")),
                 qPrintable(log.texts().at(1)));
        QVERIFY(form && form->isVisible());
        // The password was right, so unlike after a wrong one the text stays in the field.
        QCOMPARE(form->Edit1->text(), QStringLiteral("VELMORA"));
        // With nothing stored there is nothing to apply, so the desktop must not be asked.
        QCOMPARE(desktop_.applied, 0);
        form->close();
        QTRY_VERIFY(!form);
    }

    // A writer of the registry stand-in that hangs holding its lock: the
    // window answers after a bounded wait, naming the key and the lock file.
    void stuckRegistryLockHolder()
    {
        // The lock is taken before the window opens, so the write after the accepted password
        // surely meets it. The holder is this same program run in its other mode, which is why the
        // message names tst_password.
        test::LockHolder holder(registry_);
        QVERIFY(holder.start());
        holder.stop();
        QPointer<TForm3> form = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QElapsedTimer clock;
        clock.start();
        MessageLog log;
        // Notes the time at which each box is seen. With 40 for the first and 2040 for the second,
        // the wait is 2000 ms, and the time for typing and checking the password is left out.
        log.probe = [&] { return QString::number(clock.elapsed()); };
        QTest::keyClicks(form->Edit1, QStringLiteral("velmora"));
        QTRY_COMPARE(log.texts().size(), 2);
        QCOMPARE(
            log.texts().at(1),
            QStringLiteral("Falha ao criar chave Control Panel\\Desktop\n\nO arquivo de trava "
                           "%1.lock continua ocupado pelo processo %2 (tst_password); nada foi "
                           "gravado. Se esse processo estiver parado, termine-o e tente de "
                           "novo.")
                .arg(registry_)
                .arg(holder.pid()));
        // From the thank-you message to the error: the freeze is the point,
        // so it is bounded, generously for a shared machine.
        const qint64 waited =
            log.seenWhileShown().at(1).toLongLong() - log.seenWhileShown().at(0).toLongLong();
        qInfo("the window answered after %lld ms", waited);
        QVERIFY2(waited < 5000, qPrintable(QString::number(waited)));
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->Edit1->text(), QStringLiteral("velmora"));
        QCOMPARE(desktop_.applied, 0);
        form->close();
        QTRY_VERIFY(!form);
    }

    // The password tool on a settings file of its own folder.
    void toolReset_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("throughLink");
        const QByteArray hash = "hash=\"$argon2id$v=19$m=19456,t=2,p=1$AAAAAAAAAAAAAAAAAAAAAA$"
                                "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\"";
        // The bytes E9 and E1 are not valid UTF-8 here, so they would be lost if the file were
        // decoded and written back as UTF-8. Expected is the same file less the hash line and its
        // line end; the emptied section keeps its heading.
        QTest::newRow("Latin-1 in other settings")
            << "[about]\nemail=jos\xE9@exemplo.com\n\n[password]\n" + hash +
                   "\n\n[calculator]\npath=/opt/c\xE1lculo/calc\n"
            << QByteArray("[about]\nemail=jos\xE9@exemplo.com\n\n[password]\n\n[calculator]\n"
                          "path=/opt/c\xE1lculo/calc\n")
            << false;
        // The line ends stay CR LF, the other key of the section stays, and the last line gets no
        // line end it did not have. The literal is split after B5 because the e that follows would
        // be read as another hex digit.
        QTest::newRow("CR LF lines, comments and blank lines")
            << "; minhas configura\xC3\xA7\xC3\xB5"
               "es\r\n\r\n\r\n[password]\r\n" +
                   hash + "\r\nnote=fica\r\n\r\n[about]\r\nemail=a@b.c"
            << QByteArray("; minhas configura\xC3\xA7\xC3\xB5"
                          "es\r\n\r\n\r\n[password]\r\nnote=fica\r\n"
                          "\r\n[about]\r\nemail=a@b.c")
            << false;
        // With nothing to remove the file must come back byte for byte, and the tool still reports
        // success.
        QTest::newRow("no password setting")
            << QByteArray("[about]\nemail=a@b.c") << QByteArray("[about]\nemail=a@b.c") << false;
        QTest::newRow("through a symbolic link")
            << "[password]\n" + hash + "\n[about]\nemail=\xFF\n"
            << QByteArray("[password]\n[about]\nemail=\xFF\n") << true;
    }
    // Runs the real tool with --reset on a file written byte for byte, then compares its message,
    // its exit code and the bytes left behind.
    void toolReset()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(bool, throughLink);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        QVERIFY(QDir(config.path()).mkdir(QStringLiteral("velmorath")));
        const QString settings = config.filePath(QStringLiteral("velmorath/velmorath.conf"));
        // The file that holds the bytes: with a link the settings path merely points to it, so
        // contents and permissions are compared here and not at the link.
        const QString target =
            throughLink ? config.filePath(QStringLiteral("dotfiles.conf")) : settings;
        {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        const auto readable =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(target, readable));
        if (throughLink)
            QVERIFY(QFile::link(target, settings));

        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set for the child process alone, so the tool finds the folder made here and not the
        // settings of the user or of this test program.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(VELMORATH_PASSWORD_TOOL), {QStringLiteral("--reset")});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(tool.readAllStandardError()),
                 QStringLiteral("A senha voltou a ser a original.\n"));
        QCOMPARE(tool.exitCode(), 0);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), after);
        // Replacing the settings path itself with a new file would turn the link into a plain
        // file; the link must survive and its target be the one rewritten.
        QCOMPARE(QFileInfo(settings).isSymLink(), throughLink);
        if (throughLink) // the link's target keeps its own permissions
            QCOMPARE(QFile::permissions(target) & 0xF0FF, readable);
    }

    // A writer of the settings that hangs holding their lock: the tool gives
    // up after a bounded wait, naming the lock file, and writes nothing.
    void toolWithStuckLockHolder()
    {
        QTemporaryDir config;
        QVERIFY(config.isValid());
        QVERIFY(QDir(config.path()).mkdir(QStringLiteral("velmorath")));
        const QString settings = config.filePath(QStringLiteral("velmorath/velmorath.conf"));
        // The value need not be a real hash: the tool has to give up before it changes anything,
        // so the bytes are compared and no password is checked.
        const QByteArray before = "[password]\nhash=\"x\"\n";
        {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        test::LockHolder holder(settings);
        QVERIFY(holder.start());
        holder.stop();

        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        tool.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        tool.start(QStringLiteral(VELMORATH_PASSWORD_TOOL), {QStringLiteral("--reset")});
        QVERIFY(tool.waitForFinished(30000));
        // Counts the start of the process too, so the wait for the lock itself is shorter than
        // this.
        const qint64 elapsed = clock.elapsed();
        qInfo("the tool answered after %lld ms", elapsed);
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
        QCOMPARE(QString::fromUtf8(tool.readAllStandardError()),
                 QStringLiteral("O arquivo de trava %1.lock continua ocupado pelo processo %2 "
                                "(tst_password); nada foi gravado. Se esse processo estiver "
                                "parado, termine-o e tente de novo.\n")
                     .arg(settings)
                     .arg(holder.pid()));
        // Scripts can tell the failure by the exit code: 1 here, against 0 for a reset that went
        // through.
        QCOMPARE(tool.exitCode(), 1);
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // Has several password windows open at once and shows that accepting, refusing or closing in
    // one leaves the text and the life of the others alone.
    void windowsAreIndependent()
    {
        QPointer<TForm3> older = openWindow();
        QPointer<TForm3> newer = openWindow();
        QVERIFY(older && newer && older != newer);
        QVERIFY(QTest::qWaitForWindowActive(newer)); // the newest comes up in front
        older->raise();
        older->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(older));
        // One log serves both windows. It holds the older one's thank-you message first, so the
        // refusal is read further down as the last entry.
        MessageLog log;
        QTest::keyClicks(older->Edit1, QStringLiteral("velmora"));
        QTRY_VERIFY(!older);
        QVERIFY(newer && newer->isVisible());
        QCOMPARE(newer->Edit1->text(), QString());

        // The newer one still checks on its own; closing it leaves a third.
        QPointer<TForm3> third = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(third));
        newer->raise();
        newer->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(newer));
        // Any seven characters that do not match will do: the seventh starts the check.
        QTest::keyClicks(newer->Edit1, QStringLiteral("xxxxxxx"));
        QCOMPARE(log.texts().last(), QStringLiteral("Senha Inválida!"));
        QCOMPARE(newer->Edit1->text(), QString());
        newer->close();
        QTRY_VERIFY(!newer);
        QVERIFY(third && third->isVisible());
        QTest::keyClicks(third->Edit1, QStringLiteral("abc"));
        QCOMPARE(third->Edit1->text(), QStringLiteral("abc"));
        third->close();
        QTRY_VERIFY(!third);

        // Reopened, a window starts empty.
        QPointer<TForm3> again = openWindow();
        QCOMPARE(again->Edit1->text(), QString());
        again->close();
        QTRY_VERIFY(!again);
    }

    void hashKeepsNoPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("default") << "velmora";
        QTest::newRow("capitals") << "SEGREDO";
        QTest::newRow("accented") << "maçã123";
    }
    // Makes two hashes of one password and shows that they differ, that both accept it, and that
    // neither the hash nor the settings file shows the password in any of the forms tried.
    void hashKeepsNoPassword()
    {
        QFETCH(QString, password);
        const QByteArray hash = PasswordCheck::hash(password);
        const QByteArray again = PasswordCheck::hash(password);
        QVERIFY(hash.startsWith("$argon2id$"));
        QVERIFY(hash != again); // salted
        // As given, with its ASCII letters raised, and in lower case: the password must not show
        // through in the form it is typed in nor in one it may be turned into for the comparison.
        for (const QByteArray &form : {password.toUtf8(), PasswordCheck::asciiUpper(password),
                                       password.toLower().toUtf8()}) {
            QVERIFY(hash != form);
            QVERIFY(!hash.contains(form));
        }
        QVERIFY(PasswordCheck(hash).matches(password));
        // Lower case must match as well: SEGREDO is tried as segredo, while maçã123 has no
        // capitals and stays the same.
        QVERIFY(PasswordCheck(again).matches(password.toLower()));

        QCOMPARE(Settings::setPasswordHash(hash), Settings::WriteResult::Written);
        QFile settings(Settings::fileName());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray text = settings.readAll();
        // Guards the two checks after it: without the hash in the file they would hold for an
        // empty one as well.
        QVERIFY(text.contains(hash));
        QVERIFY(!text.contains(password.toUtf8()));
        QVERIFY(!text.contains(PasswordCheck::asciiUpper(password)));
    }

    void onlySevenCharactersCanBeSet_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("six") << "abcdef";
        QTest::newRow("eight") << "abcdefgh";
        QTest::newRow("empty") << "";
    }
    // The length is refused while hashing, by an exception, so no hash of a password that the
    // seven-character check could never accept gets as far as the settings.
    void onlySevenCharactersCanBeSet()
    {
        QFETCH(QString, password);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PasswordCheck::hash(password));
    }
};

// The test entry point; run with --hold-lock FILE it is the lock holder of
// the tests with a stuck writer instead.
int main(int argc, char *argv[])
{
    // A negative result means the program was not started as a lock holder and the tests run.
    // Otherwise the result is the exit code, and the holder process runs no tests of its own.
    if (const int held = velmorath::test::holdLockMain(argc, argv); held >= 0)
        return held;
    VELMORATH_RUN_TESTS(TestPassword, argc, argv);
}
#include "tst_password.moc"
