// The face picker's list as a user reads it: each installed family once, by
// its plain name, even where several foundries make one family. This program
// runs with a font configuration of its own, so that the machine's fonts do
// not decide what it sees.
#include "TestSupport.h"
#include "formatting/InstalledFaces.h"
#include "mainwindow/Editor.h"

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velmorath;
using namespace velmorath::test;

namespace {

// Two font files the tests install, renamed at scan time to one family that
// two foundries make.
const char *const Family = "Aaa Prova";
const char *const FontFiles[] = {"fonts/truetype/liberation/LiberationSans-Regular.ttf",
                                 "fonts/truetype/dejavu/DejaVuSans.ttf"};
const char *const Foundries[] = {"aaaa", "bbbb"};

QTemporaryDir *fontFolder()
{
    static QTemporaryDir folder;
    return &folder;
}

QString scanRule(const QString &file, const char *foundry)
{
    return QStringLiteral("<match target=\"scan\"><test name=\"file\"><string>%1</string></test>"
                          "<edit name=\"family\" mode=\"assign_replace\"><string>%2</string></edit>"
                          "<edit name=\"foundry\" mode=\"assign_replace\"><string>%3</string>"
                          "</edit></match>\n")
        .arg(file, QLatin1String(Family), QLatin1String(foundry));
}

// A configuration that knows only the two files, both under one family name;
// false when a file is not installed here.
bool configureFonts()
{
    const QString dir = fontFolder()->path();
    QString rules;
    for (int i = 0; i < 2; ++i) {
        const QString source = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                      QLatin1String(FontFiles[i]));
        const QString copy = dir + QStringLiteral("/face%1.ttf").arg(i);
        if (source.isEmpty() || !QFile::copy(source, copy))
            return false;
        rules += scanRule(copy, Foundries[i]);
    }
    QFile config(dir + QStringLiteral("/fonts.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>%1</dir>\n"
                                "<cachedir>%1/cache</cachedir>\n%2</fontconfig>\n")
                     .arg(dir, rules)
                     .toUtf8());
    config.close();
    qputenv("FONTCONFIG_FILE", config.fileName().toLocal8Bit());
    return true;
}

bool fontsConfigured = false;

} // namespace

class TestFaces : public QObject {
    Q_OBJECT
private slots:
    void plainNames_data();
    void plainNames();
    void pickerListsEachFamilyOnce();
};

void TestFaces::plainNames_data()
{
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QStringList>("faces");
    QTest::newRow("one foundry each") << QStringList{"Liberation Sans", "DejaVu Sans"}
                                      << QStringList{"Default", "DejaVu Sans", "Liberation Sans"};
    QTest::newRow("one family from three foundries")
        << QStringList{"C059 [UKWN]", "C059 [urw]", "Nimbus Sans [UKWN]", "Nimbus Sans [URW ]",
                       "Nimbus Sans [urw]"}
        << QStringList{"C059", "Default", "Nimbus Sans"};
    QTest::newRow("letter case ignored in the order")
        << QStringList{"zeta", "Alpha", "beta [x]", "Beta [y]"}
        << QStringList{"Alpha", "beta", "Beta", "Default", "zeta"};
    QTest::newRow("an installed Default listed once")
        << QStringList{"Default [aaaa]", "Default [bbbb]", "Arial"}
        << QStringList{"Arial", "Default"};
    QTest::newRow("brackets inside a name kept")
        << QStringList{"Face [one] two", "Face [x]"}
        << QStringList{"Default", "Face", "Face [one] two"};
    QTest::newRow("no fonts") << QStringList{} << QStringList{"Default"};
}

void TestFaces::plainNames()
{
    QFETCH(QStringList, families);
    QFETCH(QStringList, faces);
    QCOMPARE(plainFaceNames(families), faces);
}

void TestFaces::pickerListsEachFamilyOnce()
{
    if (!fontsConfigured)
        QSKIP("Liberation Sans and DejaVu Sans are not installed (fonts-liberation, "
              "fonts-dejavu-core): no fonts to configure");
    const QStringList families = QFontDatabase::families();
    QVERIFY2(families.contains(QStringLiteral("Aaa Prova [aaaa]")) &&
                 families.contains(QStringLiteral("Aaa Prova [bbbb]")),
             qPrintable(families.join(QStringLiteral(", "))));

    MainWindowFixture form;
    QVERIFY(form.open());
    QStringList listed;
    for (int i = 0; i < form->FontBox->count(); ++i)
        listed.append(form->FontBox->itemText(i));
    // Besides the two files: Qt's three generic families, and the windows'
    // own font where the machine has it.
    QStringList expected{"Aaa Prova", "Default", "Monospace", "Sans Serif", "Serif"};
    if (families.contains(QStringLiteral("MS Sans Serif")))
        expected.insert(3, QStringLiteral("MS Sans Serif"));
    QCOMPARE(listed.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));
    QCOMPARE(form->FontBox->currentText(), QStringLiteral("Aaa Prova"));
}

int main(int argc, char *argv[])
{
    fontsConfigured = configureFonts();
    VELMORATH_RUN_TESTS(TestFaces, argc, argv);
}

#include "tst_faces.moc"
