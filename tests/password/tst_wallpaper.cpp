// Fixed Windows paths on this system and the desktop taking up the stored
// wallpaper settings.
#include "TestSupport.h"

#include "platform/WindowsPath.h"
#include "platform/posix/PosixDesktop.h"
#include "platform/posix/RegistryFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace velmorath;
using platform::posix::PosixDesktop;
using platform::posix::RegistryFile;

namespace {

// Makes an empty file. Its parent folders come first, because QFile::open does not create missing
// folders. Only the name on disk matters to the tests here.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

// All tests share one temporary folder. initTestCase builds the drive tree once. Tests that need
// settings rewrite the registry file first and then construct a PosixDesktop from it, the drive
// folder and a desktop name.
class TestWallpaper : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString driveC_, registry_;

    // Starts from an empty RegistryFile and loads nothing, so the saved store holds just these two
    // values. The tile flag is passed as text, "0" or "1".
    void storeSettings(const QString &path, const QString &tile)
    {
        RegistryFile store;
        store.setString(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("Wallpaper"),
                        path);
        store.setString(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("TileWallpaper"),
                        tile);
        QVERIFY(store.save(registry_));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        driveC_ = dir_.filePath(QStringLiteral("drive c"));
        registry_ = dir_.filePath(QStringLiteral("HKEY_CURRENT_USER.reg"));
        // The names mix upper and lower case on purpose. A path written in another case is found
        // only if its parts are matched against the folder's entries.
        touch(driveC_ + QStringLiteral("/Windows/Nuvens.bmp"));
        touch(driveC_ + QStringLiteral("/Windows/Media/Microsoft Office 2000/APPLAUSE.wav"));
        touch(driveC_ + QStringLiteral("/Exact/x")); // two folders that differ in case only
        touch(driveC_ + QStringLiteral("/EXACT/x"));
    }

    void windowsPaths_data()
    {
        // Each row pairs a Windows path with the expected result; windowsPaths turns the second
        // column into a full path.
        QTest::addColumn<QString>("windowsPath");
        QTest::addColumn<QString>("local"); // below the "C:\" folder, or whole
        QTest::newRow("case ignored") << "C:\\windows\\nuvens.bmp"
                                      << "/Windows/Nuvens.bmp";
        QTest::newRow("small drive letter") << "c:\\WINDOWS\\NUVENS.BMP"
                                            << "/Windows/Nuvens.bmp";
        QTest::newRow("every part matched")
            << "c:\\windows\\media\\Microsoft office 2000\\Applause.Wav"
            << "/Windows/Media/Microsoft Office 2000/APPLAUSE.wav";
        // Ctmelody.wav does not exist. The folders before it still take their spelling from disk,
        // and the missing name is appended unchanged.
        QTest::newRow("missing part kept as written") << "c:\\windows\\media\\Ctmelody.wav"
                                                      << "/Windows/Media/Ctmelody.wav";
        QTest::newRow("exact spelling wins") << "C:\\EXACT\\x"
                                             << "/EXACT/x";
        QTest::newRow("forward slashes") << "C:/Windows/nuvens.BMP"
                                         << "/Windows/Nuvens.bmp";
        // The root gives the drive folder itself, with no slash at the end.
        QTest::newRow("drive root") << "C:\\"
                                    << "";
        QTest::newRow("other drive untouched") << "D:\\nuvens.bmp"
                                               << "D:\\nuvens.bmp";
        QTest::newRow("relative untouched") << "nuvens.bmp"
                                            << "nuvens.bmp";
    }
    void windowsPaths()
    {
        QFETCH(QString, windowsPath);
        QFETCH(QString, local);
        // An empty value or one with a leading slash lies below the drive folder, so
        // "/Windows/Nuvens.bmp" gets driveC_ in front. Other values, such as "D:\nuvens.bmp", are
        // the whole expected result.
        const QString expected =
            local.isEmpty() || local.startsWith(QLatin1Char('/')) ? driveC_ + local : local;
        QCOMPARE(WindowsPath::toLocal(windowsPath, driveC_), expected);
    }

    void desktops_data()
    {
        // The name can be a list separated by colons, as in "ubuntu:GNOME". "Unity" is served
        // although GNOME does not appear in it.
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<bool>("served");
        QTest::newRow("GNOME") << "GNOME" << true;
        QTest::newRow("Ubuntu") << "ubuntu:GNOME" << true;
        QTest::newRow("Budgie") << "Budgie:GNOME" << true;
        QTest::newRow("Unity") << "Unity" << true;
        QTest::newRow("KDE") << "KDE" << false;
        QTest::newRow("none") << "" << false;
    }
    void desktops()
    {
        QFETCH(QString, currentDesktop);
        QFETCH(bool, served);
        // The stored wallpaper is usable in every row, so an empty command list can only come from
        // the desktop's name.
        storeSettings(QStringLiteral("C:\\windows\\nuvens.bmp"), QStringLiteral("0"));
        PosixDesktop desktop(registry_, driveC_, currentDesktop);
        QCOMPARE(!desktop.commands().empty(), served);
    }

    void gsettingsArguments_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("options");
        QTest::newRow("untiled") << "0"
                                 << "centered";
        QTest::newRow("tiled") << "1"
                               << "wallpaper";
    }
    void gsettingsArguments()
    {
        QFETCH(QString, tile);
        QFETCH(QString, options);
        storeSettings(QStringLiteral("C:\\windows\\nuvens.bmp"), tile);
        PosixDesktop desktop(registry_, driveC_, QStringLiteral("GNOME"));
        // The stored path is in lower case, but the URI must carry the spelling on disk. This also
        // checks that commands() maps the Windows path first.
        const QString uri =
            QUrl::fromLocalFile(driveC_ + QStringLiteral("/Windows/Nuvens.bmp")).toString();
        const QString schema = QStringLiteral("org.gnome.desktop.background");
        // The order counts in this comparison. The dark variant has its own key, and both keys
        // must receive the same image.
        const std::vector<QStringList> expected = {
            {"set", schema, "picture-uri", uri},
            {"set", schema, "picture-uri-dark", uri},
            {"set", schema, "picture-options", options},
        };
        QCOMPARE(desktop.commands(), expected);
    }

    // gsettings is started directly with its arguments: a path full of
    // characters a shell would interpret arrives intact.
    void startsGsettingsWithoutShell()
    {
        const QString bin = dir_.filePath(QStringLiteral("bin"));
        const QString log = dir_.filePath(QStringLiteral("gsettings.log"));
        QDir().mkpath(bin);
        QFile script(bin + QStringLiteral("/gsettings"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Stands in for gsettings. Each argument is logged with a bar after it and each call ends
        // its line, so an argument that was split at a space would show as two fields.
        script.write(
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done >> \"$GSETTINGS_LOG\"\n"
            "echo >> \"$GSETTINGS_LOG\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        // The folder goes in front of the old PATH so that the script is found before a real
        // gsettings, which would change the desktop of whoever runs the test.
        qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath);
        qputenv("GSETTINGS_LOG", QFile::encodeName(log));

        // Holds a command substitution, backticks, quotes, a semicolon and a wildcard. No such
        // file exists, so the name reaches the URI as written.
        const QString odd = QStringLiteral("C:\\$(touch pwned) `x` 'q'; *.bmp");
        storeSettings(odd, QStringLiteral("0"));
        PosixDesktop desktop(registry_, driveC_, QStringLiteral("GNOME"));
        desktop.applyWallpaperSettings();

        // The commands may still be running when applyWallpaperSettings returns, so the log is
        // read again until it has three lines, one for each command, or ten seconds pass. A log
        // that does not exist yet counts as 0 lines.
        QTRY_COMPARE_WITH_TIMEOUT(
            [&] {
                QFile f(log);
                return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
            }(),
            3, 10000);
        qputenv("PATH", oldPath);
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        const QString uri =
            QUrl::fromLocalFile(driveC_ + QStringLiteral("/$(touch pwned) `x` 'q'; *.bmp"))
                .toString();
        // The bar after the URI shows that the argument ended there and was passed whole.
        QVERIFY2(text.contains(QStringLiteral("set|org.gnome.desktop.background|picture-uri|") +
                               uri + QLatin1Char('|')),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("picture-options|centered|")));
        // A shell would have run the touch and left this file in the working directory.
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    }

    void nothingStoredNothingDone()
    {
        // Earlier tests leave a store behind. GNOME is a served desktop, so the missing store
        // alone must account for the empty list.
        QFile::remove(registry_);
        PosixDesktop desktop(registry_, driveC_, QStringLiteral("GNOME"));
        QVERIFY(desktop.commands().empty());
    }
};

VELMORATH_TEST_MAIN(TestWallpaper)
#include "tst_wallpaper.moc"
