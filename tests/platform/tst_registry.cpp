// The HKEY_CURRENT_USER stand-in and the wallpaper setter writing into it.
#include "LockHolder.h"
#include "TestSupport.h"

#include "password/WallpaperSetter.h"
#include "platform/posix/PosixRegistry.h"
#include "platform/posix/RegistryFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>

using namespace velmorath;
using platform::posix::PosixRegistry;
using platform::posix::RegistryFile;

namespace {

const QString Desktop = QStringLiteral("Control Panel\\Desktop");

// Takes the place of the real desktop and counts how often it is told to apply the settings. The
// count stays 0 when setWallpaper fails before that step.
class CountingDesktop : public platform::Desktop {
public:
    int applied = 0;
    void applyWallpaperSettings() override { ++applied; }
};

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole content. The file is opened without text mode, so CR LF pairs and bytes that
// are no text are written as given.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reads the file afresh, so the checks see what reached the disk and not what a PosixRegistry
// object may hold in memory.
RegistryFile stored(const QString &path)
{
    RegistryFile store;
    store.load(path);
    return store;
}

// Limits the size of files this process may write, so that a write fails
// for real (also for root, who passes every permission check).
class FileSizeLimit {
public:
    // Lowers only the soft limit. The hard limit stays as it was, so the destructor can raise the
    // soft one again without special rights.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default this signal ends the process. Once it is ignored, a write beyond the limit
        // returns an error instead, so this has to happen before the limit is lowered.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first; with the order reversed, the default signal action would
        // briefly apply under the low limit.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

const QString WriterKey = QStringLiteral("Software\\Teste");

QString valueName(const QString &prefix, int i)
{
    return prefix + QString::number(i);
}

// What the second process does: count values written one by one.
int writeValues(const QString &file, const QString &prefix, int count)
{
    PosixRegistry registry(file);
    registry.openKey(WriterKey.toStdString());
    try {
        for (int i = 0; i < count; ++i)
            registry.writeString("", valueName(prefix, i).toStdString(),
                                 QString::number(i).toStdString());
    } catch (const platform::RegistryError &) {
        // Becomes the exit code of the child process, which twoWritersLoseNothing expects to be 0.
        return 1;
    }
    return 0;
}

} // namespace

// The tests work on one store path, which init clears before each of them. Most drive setWallpaper
// through a PosixRegistry and a CountingDesktop, then check the file's bytes or parsed values, the
// error text and the number of applies.
class TestRegistry : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString file_;

private slots:
    // Qt Test runs this before every test function and again for every data row, so no row sees
    // the store of the one before.
    void init()
    {
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
        QFile::remove(file_);
        // Has no effect when the path is missing, and removes a folder only if it is empty.
        QDir().rmdir(file_); // left by the test of an unreadable store
    }

    void storesBothAsStrings_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("tile");
        QTest::addColumn<QString>("tileText");
        QTest::newRow("untiled") << QStringLiteral("C:\\windows\\nuvens.bmp") << false << "0";
        QTest::newRow("tiled") << QStringLiteral("C:\\windows\\nuvens.bmp") << true << "1";
        // Inner quotes, the space after the backslash and the one at the end must all survive, as
        // must the mixed case.
        QTest::newRow("kept byte for byte")
            << QStringLiteral("c:\\Minhas Imagens\\ Fundo \"azul\".BMP ") << false << "0";
        QTest::newRow("relative, not made absolute") << QStringLiteral("nuvens.bmp") << true << "1";
    }
    void storesBothAsStrings()
    {
        QFETCH(QString, path);
        QFETCH(bool, tile);
        QFETCH(QString, tileText);
        PosixRegistry registry(file_);
        CountingDesktop desktop;
        setWallpaper(registry, desktop, path.toStdString(), tile);

        const RegistryFile store = stored(file_);
        QCOMPARE(store.string(Desktop, QStringLiteral("Wallpaper")), path);
        QCOMPARE(store.string(Desktop, QStringLiteral("TileWallpaper")), tileText);
        // The flag is text, not a number, even though it only takes the values 0 and 1.
        QCOMPARE(store.type(Desktop, QStringLiteral("TileWallpaper")), RegistryFile::Type::String);
        QCOMPARE(store.type(Desktop, QStringLiteral("Wallpaper")), RegistryFile::Type::String);
        QVERIFY(readAll(file_).contains(QByteArray("\"TileWallpaper\"=\"") + tileText.toLatin1() +
                                        '"'));
        // Two values are written, but the desktop is told once, after both.
        QCOMPARE(desktop.applied, 1);
    }

    void keepsOtherValuesAndOverwritesIgnoringCase()
    {
        // The key and the value name are in lower case here, unlike those setWallpaper uses, so
        // they are found only if case is ignored.
        const QByteArray before = "REGEDIT4\n\n"
                                  "[control panel\\desktop]\n"
                                  "\"wallpaper\"=\"C:\\\\old.bmp\"\n"
                                  "\"WallpaperStyle\"=\"2\"\n"
                                  "\"ScreenSaveActive\"=dword:00000001\n"
                                  "\"Pattern\"=hex:01,02,\\\n  03,04\n"
                                  "; a note of the user\n\n"
                                  "[Software\\Other]\n"
                                  "@=\"default value\"\n";
        writeAll(file_, before);
        PosixRegistry registry(file_);
        CountingDesktop desktop;
        setWallpaper(registry, desktop, "C:\\windows\\nuvens.bmp", false);
        // The second call has to overwrite what the first one stored, including the TileWallpaper
        // value the first one added.
        setWallpaper(registry, desktop, "C:\\outro.bmp", true);

        const QByteArray after = readAll(file_);
        QCOMPARE(after.count("[control panel\\desktop]"), 1);
        QVERIFY2(!after.contains("[Control Panel\\Desktop]"), after);
        QCOMPARE(after.count("\"wallpaper\"="), 1); // overwritten, not added
        // The search is case-sensitive and starts at the opening quote, so neither "wallpaper" nor
        // "TileWallpaper" can match it.
        QVERIFY(!after.contains("\"Wallpaper\"="));
        QVERIFY(after.contains("\"wallpaper\"=\"C:\\\\outro.bmp\""));
        QVERIFY(after.contains("\"TileWallpaper\"=\"1\""));
        for (const char *kept : {"\"WallpaperStyle\"=\"2\"", "\"ScreenSaveActive\"=dword:00000001",
                                 "\"Pattern\"=hex:01,02,\\\n  03,04", "; a note of the user",
                                 "[Software\\Other]", "@=\"default value\""})
            QVERIFY2(after.contains(kept), kept);
        // A dword is kept in the file but is not reported as a string.
        QCOMPARE(stored(file_).type(Desktop, QStringLiteral("ScreenSaveActive")),
                 RegistryFile::Type::Other);
        QCOMPARE(desktop.applied, 2);
    }

    void sameArgumentsWriteAgain()
    {
        PosixRegistry registry(file_);
        CountingDesktop desktop;
        setWallpaper(registry, desktop, "C:\\a.bmp", false);
        const QByteArray first = readAll(file_);
        setWallpaper(registry, desktop, "C:\\a.bmp", false);
        // Storing equal values leaves the file identical, with no line added, yet the desktop is
        // still told a second time.
        QCOMPARE(readAll(file_), first);
        QCOMPARE(desktop.applied, 2);
    }

    void keyThatCannotBeCreated()
    {
        // A regular file where the settings folder should be.
        writeAll(dir_.filePath(QStringLiteral("blocker")), "x");
        // The parent of this path is a regular file, so neither the folder nor the store inside it
        // can be created, and the error comes from opening the key.
        PosixRegistry registry(dir_.filePath(QStringLiteral("blocker/HKEY_CURRENT_USER.reg")));
        CountingDesktop desktop;
        try {
            setWallpaper(registry, desktop, "C:\\windows\\nuvens.bmp", false);
            QFAIL("no error raised");
        } catch (const platform::RegistryError &error) {
            QCOMPARE(QString::fromStdString(error.what()),
                     QStringLiteral("Falha ao criar chave Control Panel\\Desktop"));
        }
        QCOMPARE(desktop.applied, 0);
    }

    void valueThatCannotBeWritten()
    {
        // The key exists; the file may not grow, so storing a value fails.
        // Larger than the lock file, which is written under the same limit.
        const QByteArray before = "REGEDIT4\n\n[Control Panel\\Desktop]\n\"Other\"=\"kept\"\n; " +
                                  QByteArray(300, 'x') + '\n';
        writeAll(file_, before);
        PosixRegistry registry(file_);
        CountingDesktop desktop;
        QString message;
        {
            // The old content is 352 bytes, so the limit is 360. The new Wallpaper line alone
            // needs 60 bytes, which would make 412. The inner block ends the limit before the
            // checks below run.
            FileSizeLimit limit(rlim_t(before.size()) + 8);
            try {
                setWallpaper(registry, desktop, "C:\\windows\\a rather long wallpaper name.bmp",
                             false);
            } catch (const platform::RegistryError &error) {
                message = QString::fromStdString(error.what());
            }
        }
        // The error names Wallpaper, so the key was opened and the first value failed.
        QCOMPARE(message, QStringLiteral("Falha ao fixar dados para 'Wallpaper'"));
        QCOMPARE(readAll(file_), before); // never left half written
        QCOMPARE(desktop.applied, 0);     // and the remaining steps skipped
        // The pattern also matches names that extend the store's own, such as its lock file, so
        // anything left beside the store would show up here.
        const QStringList leftovers =
            QDir(dir_.path()).entryList({QStringLiteral("HKEY_CURRENT_USER*")}, QDir::Files);
        QCOMPARE(leftovers, QStringList{QStringLiteral("HKEY_CURRENT_USER.reg")});
    }

    void unreadableStoreIsNotReplaced()
    {
        // A folder in place of the file exists but cannot be read as a store. It must raise an
        // error and not be treated as an empty store to be written over.
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("HKEY_CURRENT_USER.reg")));
        PosixRegistry registry(file_);
        CountingDesktop desktop;
        QVERIFY_THROWS_EXCEPTION(platform::RegistryError,
                                 setWallpaper(registry, desktop, "C:\\x.bmp", false));
        QVERIFY(QFileInfo(file_).isDir());
        QCOMPARE(desktop.applied, 0);
    }

    // Two processes writing at once, each its own values: none is lost.
    void twoWritersLoseNothing()
    {
        constexpr int Count = 300;
        QProcess first, second;
        // Starts this same program twice; main sends the arguments to writeValues. Both are
        // started before either is waited for, so that their writes overlap.
        for (auto [process, prefix] : {std::pair{&first, "a"}, std::pair{&second, "b"}})
            process->start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--write-values"), file_, QString::fromLatin1(prefix),
                            QString::number(Count)});
        for (QProcess *process : {&first, &second}) {
            QVERIFY(process->waitForFinished(240000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        }
        const RegistryFile store = stored(file_);
        // Each comparison adds 1 when the value is present and correct. The names a0 to a299 and
        // b0 to b299 must give 600; a writer that saved over the other's changes would lower the
        // sum.
        int kept = 0;
        for (const QString &prefix : {QStringLiteral("a"), QStringLiteral("b")}) {
            for (int i = 0; i < Count; ++i)
                kept += store.string(WriterKey, valueName(prefix, i)) == QString::number(i);
        }
        QCOMPARE(kept, 2 * Count);
        // The last writer must have removed the lock file too.
        QVERIFY(!QFileInfo::exists(file_ + QStringLiteral(".lock")));
    }

    // A writer that hangs holding the lock costs one bounded wait, then an
    // error naming the key and the lock file; the lock of one that has ended
    // is taken over at once.
    void lockHolder_data()
    {
        QTest::addColumn<QString>("holder"); // stopped, old or killed
        // In the first two rows the holder is still alive, so setWallpaper must give up. In the
        // third it has ended, and the write must succeed.
        QTest::newRow("stopped") << "stopped";
        QTest::newRow("stopped, its lock file an hour old") << "old";
        QTest::newRow("killed, its lock file left") << "killed";
    }
    void lockHolder()
    {
        QFETCH(QString, holder);
        const QString lockFile = file_ + QStringLiteral(".lock");
        test::LockHolder process(file_);
        QVERIFY(process.start());
        if (holder == "killed") {
            process.kill();
        } else {
            process.stop();
        }
        // Moves the lock file's time back by 3600 seconds. Age alone must not make a lock count as
        // abandoned while its holder lives. ReadWrite opens the file without emptying it.
        if (holder == "old") {
            QFile lock(lockFile);
            QVERIFY(lock.open(QIODevice::ReadWrite));
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
        }
        // Even the killed holder must leave its lock file, or that row would not test a takeover.
        QVERIFY(QFileInfo::exists(lockFile));

        PosixRegistry registry(file_);
        CountingDesktop desktop;
        // Stays empty when setWallpaper succeeds, which is what the killed row expects.
        QString message;
        QElapsedTimer clock;
        clock.start();
        try {
            setWallpaper(registry, desktop, "C:\\a.bmp", false);
        } catch (const platform::RegistryError &error) {
            message = QString::fromStdString(error.what());
        }
        const qint64 elapsed = clock.elapsed();
        qInfo("answered after %lld ms", elapsed);
        // The wait is the point: a shared machine gets a generous bound.
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
        if (holder == "killed") {
            QCOMPARE(message, QString());
            QCOMPARE(stored(file_).string(Desktop, QStringLiteral("Wallpaper")),
                     QStringLiteral("C:\\a.bmp"));
            QCOMPARE(desktop.applied, 1);
            return;
        }
        // The process name is tst_registry because the holder is this same program, started in
        // another mode. The number is that of the holder, not of the process that waited.
        QCOMPARE(message, QStringLiteral("Falha ao criar chave Control Panel\\Desktop\n\n"
                                         "O arquivo de trava %1 continua ocupado pelo processo "
                                         "%2 (tst_registry); nada foi gravado. Se esse processo "
                                         "estiver parado, termine-o e tente de novo")
                              .arg(lockFile)
                              .arg(process.pid()));
        QCOMPARE(desktop.applied, 0);
        // init removed the store, so its absence shows that nothing was written.
        QVERIFY(!QFileInfo::exists(file_));
        QVERIFY(QFileInfo::exists(lockFile)); // never taken from a live holder
    }

    // Lines the store does not own stay byte for byte, whatever their
    // encoding and line end; the program's own value goes into its key.
    void foreignLinesKeptByteForByte_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        // The lines expected for the path C:\novo.bmp and no tiling. Backslashes are doubled
        // inside the quotes.
        const QByteArray wallpaper = "\"Wallpaper\"=\"C:\\\\novo.bmp\"";
        const QByteArray tile = "\"TileWallpaper\"=\"0\"";
        const QByteArray desktop = "[Control Panel\\Desktop]";
        QTest::newRow("empty file")
            << QByteArray() << "REGEDIT4\n\n" + desktop + "\n" + wallpaper + "\n" + tile + "\n";
        // The old value is replaced where it stands. The new one follows it directly, ahead of the
        // blank lines that separate the next key.
        QTest::newRow("blank lines")
            << "REGEDIT4\n\n\n" + desktop +
                   "\n\n\"Wallpaper\"=\"velho\"\n\n\n[Software\\Outro]\n\n" + "@=\"x\"\n\n"
            << "REGEDIT4\n\n\n" + desktop + "\n\n" + wallpaper + "\n" + tile +
                   "\n\n\n[Software\\Outro]\n\n@=\"x\"\n\n";
        // The blank line, the key and both values that are added take the CR LF of the existing
        // header.
        QTest::newRow("header with CR, key added")
            << QByteArray("REGEDIT4\r\n")
            << "REGEDIT4\r\n\r\n" + desktop + "\r\n" + wallpaper + "\r\n" + tile + "\r\n";
        QTest::newRow("CR LF lines")
            << "REGEDIT4\r\n\r\n" + desktop + "\r\n\"Wallpaper\"=\"velho\"\r\n\"Outro\"=\"x\"\r\n"
            << "REGEDIT4\r\n\r\n" + desktop + "\r\n" + wallpaper + "\r\n\"Outro\"=\"x\"\r\n" +
                   tile + "\r\n";
        // The replaced line keeps its own CR LF, while the added one ends in LF like the header
        // line.
        QTest::newRow("CR on one line only")
            << "REGEDIT4\n\n" + desktop + "\n\"Wallpaper\"=\"velho\"\r\n; nota\r\n"
            << "REGEDIT4\n\n" + desktop + "\n" + wallpaper + "\r\n; nota\r\n" + tile + "\n";
        QTest::newRow("key header in another case")
            << QByteArray("REGEDIT4\n\n[control panel\\desktop]\n\"Outro\"=\"1\"\n")
            << "REGEDIT4\n\n[control panel\\desktop]\n\"Outro\"=\"1\"\n" + wallpaper + "\n" + tile +
                   "\n";
        // When a key appears twice, the last one receives both values, and the value under the
        // first stays as it was.
        QTest::newRow("key header twice, in two cases")
            << "REGEDIT4\n\n" + desktop +
                   "\n\"Wallpaper\"=\"primeiro\"\n\n[CONTROL "
                   "PANEL\\DESKTOP]\n\"Wallpaper\"=\"ultimo\"\n"
            << "REGEDIT4\n\n" + desktop +
                   "\n\"Wallpaper\"=\"primeiro\"\n\n[CONTROL PANEL\\DESKTOP]\n" + wallpaper + "\n" +
                   tile + "\n";
        // A backslash continues hex data but not a comment. If it did, the key header would count
        // as part of the comment and a second key would be added.
        QTest::newRow("comment ending in a backslash")
            << "REGEDIT4\n\n[Software\\Outro]\n; termina em \\\n" + desktop +
                   "\n\"Wallpaper\"=\"v\"\n"
            << "REGEDIT4\n\n[Software\\Outro]\n; termina em \\\n" + desktop + "\n" + wallpaper +
                   "\n" + tile + "\n";
        // The new values must come after the second line of the hex data; between the two lines
        // they would break the value apart.
        QTest::newRow("hex data on two lines")
            << "REGEDIT4\n\n" + desktop + "\n\"Pattern\"=hex:01,02,\\\n  03,04\n"
            << "REGEDIT4\n\n" + desktop + "\n\"Pattern\"=hex:01,02,\\\n  03,04\n" + wallpaper +
                   "\n" + tile + "\n";
        // The last line belongs to another key, so it does not gain an LF.
        QTest::newRow("no LF after the last line")
            << "REGEDIT4\n\n" + desktop + "\n\"Wallpaper\"=\"v\"\n\n[Software\\Outro]\n; fim"
            << "REGEDIT4\n\n" + desktop + "\n" + wallpaper + "\n" + tile +
                   "\n\n[Software\\Outro]\n; fim";
        QTest::newRow("only the header, no LF after it")
            << QByteArray("REGEDIT4")
            << "REGEDIT4\n\n" + desktop + "\n" + wallpaper + "\n" + tile + "\n";
        // Here the last line is the one rewritten, and it gains an LF so that the added value
        // starts on its own line.
        QTest::newRow("a line of its own, no LF after it")
            << "REGEDIT4\n\n" + desktop + "\n\"Wallpaper\"=\"v\""
            << "REGEDIT4\n\n" + desktop + "\n" + wallpaper + "\n" + tile + "\n";
        // Reading these bytes as UTF-8 and writing them back would alter them. The literals are
        // split after \xE7 because the compiler would otherwise take the following "a" as one more
        // hex digit.
        QTest::newRow("Latin-1 and bytes that are no text")
            << "REGEDIT4\n; cabe\xE7"
               "alho\n\n" +
                   desktop +
                   "\n\"Bin\xE1rio\"=hex:01,02\n\xFF\xFE\x80 "
                   "lixo\n\n[Software\\Caf\xE9]\n@=\"ma\xE7\xE3\"\n"
            << "REGEDIT4\n; cabe\xE7"
               "alho\n\n" +
                   desktop + "\n\"Bin\xE1rio\"=hex:01,02\n\xFF\xFE\x80 lixo\n" + wallpaper + "\n" +
                   tile + "\n\n[Software\\Caf\xE9]\n@=\"ma\xE7\xE3\"\n";
        // A file with content but no header does not get one; just a blank line and the key are
        // added.
        QTest::newRow("no header, key added at the end")
            << QByteArray("[Software\\Outro]\n@=\"x\"\n")
            << "[Software\\Outro]\n@=\"x\"\n\n" + desktop + "\n" + wallpaper + "\n" + tile + "\n";
    }
    void foreignLinesKeptByteForByte()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        writeAll(file_, before);
        PosixRegistry registry(file_);
        CountingDesktop desktop;
        setWallpaper(registry, desktop, "C:\\novo.bmp", false);
        QCOMPARE(readAll(file_), after);
    }

    // The store is readable by its owner only, from its first byte; an
    // older one is tightened on the next write.
    void storeIsPrivate_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file readable by all") << true;
    }
    void storeIsPrivate()
    {
        QFETCH(bool, existing);
        if (existing) {
            writeAll(file_, "REGEDIT4\n");
            // Starts from read and write for the owner and read for everyone else, so the write
            // has something to tighten.
            QVERIFY(QFile::setPermissions(file_, QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ReadGroup | QFile::ReadOther));
        }
        PosixRegistry registry(file_);
        CountingDesktop desktop;
        setWallpaper(registry, desktop, "C:\\a.bmp", false);
        // The mask drops the bits 0x0F00, which describe the current user and are not a separate
        // class in the file's mode. Read and write for the owner leave 0x6000, whereas the older
        // file would give 0x6044.
        QCOMPARE(QFile::permissions(file_) & 0xF0FF, QFile::ReadOwner | QFile::WriteOwner);
    }

    void quoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("nuvens");
        // The text ends in a backslash. Left single, it would escape the closing quote.
        QTest::newRow("backslashes") << QStringLiteral("C:\\windows\\");
        QTest::newRow("quotes") << QStringLiteral("a \"b\" c");
        QTest::newRow("accents") << QStringLiteral("Imagens/céu.bmp");
        QTest::newRow("empty") << QString();
    }
    void quoting()
    {
        QFETCH(QString, text);
        // Checks only that the two functions undo each other. The written form itself is checked
        // by the tests that compare the file's bytes.
        QCOMPARE(RegistryFile::unquote(RegistryFile::quote(text)), text);
    }
};

// The test entry point; run with --write-values FILE PREFIX COUNT it is the
// second writer of twoWritersLoseNothing instead, with --hold-lock FILE the
// lock holder of lockHolder.
int main(int argc, char *argv[])
{
    // A negative result means that holding the lock was not asked for; anything else is the exit
    // code. Both special modes are handled before the test runner, which would otherwise receive
    // their arguments.
    if (const int held = velmorath::test::holdLockMain(argc, argv); held >= 0)
        return held;
    // Five arguments are the program, the option, the file, the prefix and the count.
    if (argc == 5 && qstrcmp(argv[1], "--write-values") == 0) {
        QCoreApplication app(argc, argv);
        return writeValues(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           QByteArray(argv[4]).toInt());
    }
    VELMORATH_RUN_TESTS(TestRegistry, argc, argv);
}
#include "tst_registry.moc"
