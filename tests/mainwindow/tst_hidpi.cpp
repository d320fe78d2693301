// The main window on a screen of twice the density (QT_SCALE_FACTOR=2): the
// layout keeps its geometry in device-independent pixels and the pictures
// come with twice their pixels.
#include "TestSupport.h"
#include "common/Pictures.h"
#include "mainwindow/Editor.h"
#include "mainwindow/ToolBar.h"
#include "textarea/RichEdit.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QToolButton>
#include <QWindow>
#include <memory>

using namespace velmorath;

namespace {

// Qt reads the scale factor once, when the application starts.
const bool scaledByTwo = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    return true;
}();

bool hasDoubleSizePictures()
{
    return !QDir(QStringLiteral(":/pictures/imagelist"))
                .entryList({QStringLiteral("*@2x.png")})
                .isEmpty();
}

} // namespace

class TestHighDpi : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { form.close(); }

    void windowIsScaledByTwo();
    void layoutKeepsItsGeometry_data();
    void layoutKeepsItsGeometry();
    void toolbarItemsKeepTheirPlaces_data();
    void toolbarItemsKeepTheirPlaces();
    void picturesHaveTwiceThePixels_data();
    void picturesHaveTwiceThePixels();
    void controlsShowTheDoubleSizePictures_data();
    void controlsShowTheDoubleSizePictures();

private:
    test::MainWindowFixture form;
};

void TestHighDpi::init()
{
    QVERIFY(scaledByTwo);
    QVERIFY(form.open());
}

void TestHighDpi::windowIsScaledByTwo()
{
    QCOMPARE(form->windowHandle()->devicePixelRatio(), 2.0);
    QCOMPARE(form->RichE->devicePixelRatio(), 2.0);
    // The client area keeps its stated size in device-independent pixels.
    QCOMPARE(form->centralWidget()->layout()->contentsRect().size(), QSize(534, 327));
}

// Left, top, width and height in the client area of the parent, as the
// window is laid out at its first size.
void TestHighDpi::layoutKeepsItsGeometry_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("padrao") << "padrao" << QRect(0, 0, 534, 28);
    QTest::newRow("formatacao") << "formatacao" << QRect(0, 28, 534, 28);
    QTest::newRow("RichE") << "RichE" << QRect(0, 56, 534, 248);
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 304, 534, 23);
    QTest::newRow("SpeedButton1") << "SpeedButton1" << QRect(5, 3, 17, 17);
    QTest::newRow("SpeedButton2") << "SpeedButton2" << QRect(26, 3, 17, 17);
    QTest::newRow("SpeedButton3") << "SpeedButton3" << QRect(47, 3, 17, 17);
    QTest::newRow("Status") << "Status" << QRect(70, 1, 657, 19);
    QTest::newRow("DH") << "DH" << QRect(672, 3, 119, 17);
}

void TestHighDpi::layoutKeepsItsGeometry()
{
    QFETCH(QString, objectName);
    QFETCH(QRect, geometry);

    auto *control = form->findChild<QWidget *>(objectName);
    QVERIFY(control);
    // The window's one-pixel border lies around its client area.
    const QPoint clientOrigin = control->parentWidget() == form->centralWidget()
                                    ? form->centralWidget()->layout()->contentsRect().topLeft()
                                    : QPoint(0, 0);
    QCOMPARE(control->geometry().translated(-clientOrigin), geometry);
}

// Left edge and size within the toolbar; the toolbar's own border lies
// around its items.
void TestHighDpi::toolbarItemsKeepTheirPlaces_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("ToolButton1") << "ToolButton1" << QRect(8, 0, 23, 22);
    QTest::newRow("ToolButton9") << "ToolButton9" << QRect(131, 0, 23, 22);
    QTest::newRow("ToolButton14") << "ToolButton14" << QRect(193, 0, 23, 22);
    QTest::newRow("FontBox") << "FontBox" << QRect(8, 0, 193, 21);
    QTest::newRow("TamBox") << "TamBox" << QRect(209, 0, 49, 21);
    QTest::newRow("N") << "N" << QRect(266, 0, 23, 22);
    QTest::newRow("FontBotao") << "FontBotao" << QRect(366, 0, 23, 22);
    QTest::newRow("ToolButton16") << "ToolButton16" << QRect(497, 0, 23, 22);
}

void TestHighDpi::toolbarItemsKeepTheirPlaces()
{
    QFETCH(QString, objectName);
    QFETCH(QRect, geometry);

    auto *item = form->findChild<QWidget *>(objectName);
    QVERIFY(item);
    const int border = item->parentWidget()->layout()->contentsMargins().left();
    QCOMPARE(item->x() - border, geometry.x());
    QCOMPARE(item->size(), geometry.size());
}

// Every picture compiled in, at its own size: at a scale of 2 it gives a
// pixmap of twice the pixels drawn for that density, not a stretched one.
void TestHighDpi::picturesHaveTwiceThePixels_data()
{
    QTest::addColumn<QString>("file");
    QDirIterator it(QStringLiteral(":/pictures"), {QStringLiteral("*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!file.endsWith(QLatin1String("@2x.png")))
            QTest::newRow(qPrintable(file)) << file;
    }
}

void TestHighDpi::picturesHaveTwiceThePixels()
{
    QFETCH(QString, file);
    if (!hasDoubleSizePictures())
        QSKIP("no @2x pictures compiled in");
    QString twice = file;
    twice.replace(QLatin1String(".png"), QLatin1String("@2x.png"));
    QVERIFY2(QFile::exists(twice), qPrintable(twice));

    const QSize size = QImage(file).size();
    QCOMPARE(QImage(twice).size(), 2 * size);
    const QPixmap pixmap = QIcon(file).pixmap(size, 2.0);
    QCOMPARE(pixmap.size(), 2 * size);
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    QCOMPARE(pixmap.toImage().convertToFormat(QImage::Format_ARGB32),
             QImage(twice).convertToFormat(QImage::Format_ARGB32));
}

void TestHighDpi::controlsShowTheDoubleSizePictures_data()
{
    QTest::addColumn<QString>("objectName");
    for (const char *name : {"ToolButton1", "ToolButton12", "N", "SP", "ToolButton16",
                             "SpeedButton1", "SpeedButton2", "SpeedButton3"})
        QTest::newRow(name) << name;
    for (const char *name : {"Novo1", "Sair1", "Recortar1", "Font", "Font1", "Autor1"})
        QTest::newRow(name) << name;
}

// What the buttons and menu items draw in their 16 x 16 boxes on this screen.
void TestHighDpi::controlsShowTheDoubleSizePictures()
{
    QFETCH(QString, objectName);
    if (!hasDoubleSizePictures())
        QSKIP("no @2x pictures compiled in");
    QIcon icon;
    if (auto *button = form->findChild<QToolButton *>(objectName))
        icon = button->icon();
    else if (auto *item = form->findChild<QAction *>(objectName))
        icon = item->icon();
    QVERIFY2(!icon.isNull(), qPrintable(objectName));
    const QPixmap pixmap = icon.pixmap(QSize(16, 16), form->devicePixelRatio());
    // Drawn pixel for pixel: a picture smaller than its box (the calculator,
    // the blue A) is centred in it rather than stretched to fill it.
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    QCOMPARE(std::max(pixmap.width(), pixmap.height()), 32);
}

VELMORATH_TEST_MAIN(TestHighDpi)
#include "tst_hidpi.moc"
