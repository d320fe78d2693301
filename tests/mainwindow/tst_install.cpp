// The installed tree: this build installed into a temporary prefix the way a
// user installs it, and the Debian package made from it.
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A Run that did not end normally keeps exitCode at -1, so a check for 0 fails for it too, and
// output then holds the process error text instead of what the program printed.
struct Run {
    int exitCode = -1;
    QString output;
};

// Starts the program and blocks until it ends, so callers can use the files it wrote as soon as
// this returns. It judges nothing itself: each caller checks exitCode and passes output on as the
// failure message.
Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Error text goes into the same stream as normal output. Failure messages then show it, and
    // desktopEntryValidates() depends on it to notice warnings.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    // The limit is 180000 ms, three minutes. A program that cannot be started or runs too long
    // fails the first test; one that crashes does finish, so only its exit status tells it apart
    // from a normal end.
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit) {
        result.output = process.errorString();
        return result;
    }
    result.exitCode = process.exitCode();
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// The sizes drawn in the source tree, as folder names ("16x16", "scalable").
QStringList drawnIconSizes()
{
    // The path is joined from adjacent literals at compile time, so VELMORATH_SOURCE_DIR has to be
    // defined as a quoted string.
    const QDir theme(QStringLiteral(VELMORATH_SOURCE_DIR "/resources/icons/hicolor"));
    QStringList sizes;
    for (const QString &size : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir apps(theme.filePath(size + QStringLiteral("/apps")));
        // Either picture is enough for a size to count. A folder without an apps subfolder gives
        // an empty list here and is left out.
        if (!apps.entryList({QStringLiteral("velmorath.png"), QStringLiteral("velmorath.svg")})
                 .isEmpty())
            sizes << size;
    }
    return sizes;
}

// Keys of the [Desktop Entry] group.
QMap<QString, QString> desktopEntry(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty map, so the caller's first comparison, that of
    // Type, fails.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QMap<QString, QString> keys;
    bool inEntry = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Each group header switches the reading on or off, so an Exec key in a later group cannot
        // replace the main one. Only the first equals sign divides a line: "Exec=a=b" gives the
        // key "Exec" and the value "a=b". A key repeated within the group keeps its last value.
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line.trimmed() == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0).trimmed(),
                        line.section(QLatin1Char('='), 1).trimmed());
    }
    return keys;
}

} // namespace

// Checks one installation shared by the tests. initTestCase() fills the prefix once and the later
// tests only read it; if it fails, Qt Test runs none of them. The sizes found in the source tree
// are the expected set for the installed icons and for the package. debianPackage() does not use
// the prefix but builds its package in a folder of its own.
class TestInstall : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void installedTree();
    void iconsAreDrawn();
    void iconOfEachSize_data();
    void iconOfEachSize();
    void desktopEntryValidates();
    void desktopEntryLeadsToProgramAndIcon();
    void debianPackage();

private:
    // The path must be relative, without a leading slash: QTemporaryDir returns an empty string
    // for an absolute one.
    QString installed(const QString &relative) const { return prefix.filePath(relative); }

    // Lives as long as the test object, and its destructor removes the installed tree.
    QTemporaryDir prefix;
};

void TestInstall::initTestCase()
{
    QVERIFY(prefix.isValid());
    // The install step only copies what the build folder already holds, so the project must be
    // built before this test runs.
    const Run install = run(QStringLiteral(VELMORATH_CMAKE),
                            {QStringLiteral("--install"), QStringLiteral(VELMORATH_BUILD_DIR),
                             QStringLiteral("--prefix"), prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void TestInstall::installedTree()
{
    QStringList files;
    QDirIterator it(prefix.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(prefix.path()).relativeFilePath(it.next());
    // The iterator promises no order; sorting makes the printed list comparable between runs.
    files.sort();
    qInfo().noquote() << "Installed:\n " + files.join(QStringLiteral("\n  "));

    const QFileInfo program(installed(QStringLiteral("bin/velmorath")));
    QVERIFY(program.isFile());
    QVERIFY(program.isExecutable());
    QVERIFY(files.contains(QStringLiteral("share/applications/velmorath.desktop")));
    // Nothing but the program, its entry and its icons: no build leftovers,
    // no test programs, no static library.
    for (const QString &file : files) {
        QVERIFY2(file == QLatin1String("bin/velmorath") ||
                     file == QLatin1String("share/applications/velmorath.desktop") ||
                     file.startsWith(QLatin1String("share/icons/hicolor/")),
                 qPrintable(file));
    }
}

void TestInstall::iconsAreDrawn()
{
    const QStringList sizes = drawnIconSizes();
    // Without this check an empty list would go unnoticed, because the loops over the sizes in the
    // other tests would simply have nothing to do.
    QVERIFY2(!sizes.isEmpty(), "no program icon under resources/icons/hicolor");
    // 48 x 48 is the size every icon theme must have for an application.
    QVERIFY2(sizes.contains(QStringLiteral("48x48")), qPrintable(sizes.join(QLatin1Char(' '))));
}

void TestInstall::iconOfEachSize_data()
{
    QTest::addColumn<QString>("size");
    // The size is also the row's name, so a failure tells which folder is wrong.
    for (const QString &size : drawnIconSizes())
        QTest::newRow(qPrintable(size)) << size;
}

void TestInstall::iconOfEachSize()
{
    QFETCH(QString, size);
    const QString folder = installed(QStringLiteral("share/icons/hicolor/%1/apps/").arg(size));
    // A vector drawing has no pixel size to compare with its folder, so finding the svg tag in the
    // file is enough.
    if (size == QLatin1String("scalable")) {
        QFile svg(folder + QStringLiteral("velmorath.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QVERIFY(svg.readAll().contains("<svg"));
        return;
    }
    // A picture in the folder of another size would look blurred or be
    // skipped by the desktop.
    const QImage icon(folder + QStringLiteral("velmorath.png"));
    QVERIFY2(!icon.isNull(), qPrintable(folder));
    // The picture's size is written like a folder name and compared as text: 48 by 48 pixels must
    // lie in "48x48".
    QCOMPARE(QStringLiteral("%1x%2").arg(icon.width()).arg(icon.height()), size);
    QVERIFY(icon.hasAlphaChannel());
}

void TestInstall::desktopEntryValidates()
{
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // A missing validator is a failure here, whereas debianPackage() skips itself when its tools
    // are missing.
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is missing");
    const Run check =
        run(validator, {installed(QStringLiteral("share/applications/velmorath.desktop"))});
    // Warnings and hints count too: the entry should be clean.
    QVERIFY2(check.exitCode == 0 && check.output.trimmed().isEmpty(), qPrintable(check.output));
}

void TestInstall::desktopEntryLeadsToProgramAndIcon()
{
    const auto entry =
        desktopEntry(installed(QStringLiteral("share/applications/velmorath.desktop")));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Velmorath"));
    QCOMPARE(entry.value(QStringLiteral("GenericName")), QStringLiteral("Editor de texto"));
    QVERIFY(!entry.value(QStringLiteral("Comment")).isEmpty());
    // The value is a list divided by semicolons. Splitting it first makes the whole item match,
    // not a part of a longer category name.
    QVERIFY(entry.value(QStringLiteral("Categories"))
                .split(QLatin1Char(';'))
                .contains(QStringLiteral("TextEditor")));

    // The program takes no arguments, so the command is the bare name that
    // the installed bin folder provides.
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("velmorath"));
    QVERIFY(QFileInfo(installed(QStringLiteral("bin/velmorath"))).isExecutable());

    const QString icon = entry.value(QStringLiteral("Icon"));
    QCOMPARE(icon, QStringLiteral("velmorath"));
    const QStringList sizes = drawnIconSizes();
    // Icon holds a bare name without folder or extension, so for each drawn size a file of that
    // name must exist in one of the two formats.
    for (const QString &size : sizes) {
        const QString folder = installed(QStringLiteral("share/icons/hicolor/%1/apps/").arg(size));
        QVERIFY2(QFile::exists(folder + icon + QStringLiteral(".png")) ||
                     QFile::exists(folder + icon + QStringLiteral(".svg")),
                 qPrintable(folder));
    }
}

void TestInstall::debianPackage()
{
    for (const char *tool : {"dpkg-deb", "dpkg-shlibdeps", "file"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is missing: no Debian package here").arg(tool)));
    }
    // The package goes to a temporary folder, so one left by an earlier run cannot be counted
    // below, and it is removed when the test returns.
    QTemporaryDir out;
    const Run pack = run(QStringLiteral(VELMORATH_CPACK),
                         {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                          QStringLiteral(VELMORATH_BUILD_DIR "/CPackConfig.cmake"),
                          QStringLiteral("-B"), out.path()});
    QVERIFY2(pack.exitCode == 0, qPrintable(pack.output));
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("velmorath_*.deb")});
    // Exactly one match is required; with none the test returns here, before first() is called on
    // an empty list.
    QCOMPARE(debs.size(), 1);
    const QString deb = QDir(out.path()).filePath(debs.first());

    const Run depends =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    QCOMPARE(depends.exitCode, 0);
    // Qt's Portuguese texts come from the translations package; the Qt
    // libraries are found from the program itself.
    QVERIFY2(depends.output.contains(QStringLiteral("qt6-translations-l10n")),
             qPrintable(depends.output));
    // The word boundaries refuse a longer package name that merely begins with this one.
    QVERIFY2(depends.output.contains(QRegularExpression(QStringLiteral("\\blibqt6widgets6\\b"))),
             qPrintable(depends.output));

    const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    QCOMPARE(contents.exitCode, 0);
    // The line break after the path ties the match to the end of a listing line, so a longer file
    // name with the same beginning does not pass.
    QVERIFY2(contents.output.contains(QStringLiteral("./usr/bin/velmorath\n")),
             qPrintable(contents.output));
    QVERIFY(
        contents.output.contains(QStringLiteral("./usr/share/applications/velmorath.desktop\n")));
    // The pattern stops after the dot, so it accepts the png of a pixel size as well as the svg of
    // the scalable folder.
    for (const QString &size : drawnIconSizes())
        QVERIFY2(contents.output.contains(
                     QStringLiteral("./usr/share/icons/hicolor/%1/apps/velmorath.").arg(size)),
                 qPrintable(size));
}

VELMORATH_TEST_MAIN(TestInstall)
#include "tst_install.moc"
