// The main window as it starts: caption, geometry, controls, focus, the
// toolbars and the View commands, the exit paths.
#include "TestSupport.h"

#include "common/Application.h"
#include "common/ErrorBox.h"
#include "mainwindow/Editor.h"
#include "mainwindow/ToolBar.h"
#include "textarea/RichEdit.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <memory>

using namespace velmorath;

// Drives the real main window through the fixture, which is used like a pointer to it. init()
// opens the window before each test, and before each row of a test with data, and cleanup() closes
// it afterwards, so changes made to its size, text or toolbars are not meant to reach the next
// test. Checks that depend on a layout pass or an event use the QTRY macros, which keep the event
// loop running until the value arrives or time runs out.
class MainWindowTest : public QObject {
    Q_OBJECT
    test::MainWindowFixture form;

private slots:
    // If the window does not open, the failure in init() keeps the test function itself from
    // running with it.
    void init() { QVERIFY(form.open()); }
    void cleanup() { form.close(); }

    void startsWithCaptionEmptyTextAndEditCommandsOff()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("|§Velmorath§| - Sem nome"));
        QCOMPARE(form->RichE->length(), 0);
        // The object name goes into the message because a failure inside the loop would not tell
        // which item was enabled.
        for (QAction *item : {form->Recortar1, form->Copiar1, form->Colar1})
            QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));
        for (QToolButton *button : {form->ToolButton6, form->ToolButton7, form->ToolButton9})
            QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
        QVERIFY(form->Novo1->isEnabled());
        QVERIFY(form->padrao->isVisible());
        QVERIFY(form->formatacao->isVisible());
        QVERIFY(form->Padrao1->isChecked());
        QVERIFY(form->Formatacao1->isChecked());
        QVERIFY(form->esquerda1->isChecked());
        QVERIFY(!form->Negrito2->isChecked());
        // isHidden() asks about the control's own state. isVisible(), used above, also needs every
        // parent to be shown.
        QVERIFY(form->DH->isHidden());
        QCOMPARE(form->Status->panelCount(), 4);
        QVERIFY(form->Status->panelText(1).isEmpty());
        QVERIFY(form->Status->panelText(3).isEmpty());
        // Clearing the text at creation is a change, so the caret shows.
        QCOMPARE(form->Status->panelText(2), QStringLiteral("Linha: 1  Caracter: 1"));
    }

    void isCentredOnTheDesktop()
    {
        // The virtual geometry spans all the monitors that form one desktop, and its corner need
        // not be at 0, so the corner is added below.
        const QRect desktop = form->screen()->virtualGeometry();
        // On a desktop 1280 wide that starts at 0, x is (1280 - 544) / 2 = 368. qMax turns a
        // negative margin into 0, so on a desktop smaller than the window the window starts at the
        // corner instead of outside it.
        QCOMPARE(form->x(), desktop.x() + qMax(0, (desktop.width() - 544) / 2));
        QCOMPARE(form->y(), desktop.y() + qMax(0, (desktop.height() - 375) / 2));
    }

    void focusStartsInTheFontPickerAndTabsToTheText()
    {
        QCOMPARE(QApplication::focusWidget(), form->FontBox);
        // Typing without moving the focus first shows that the keys stay in the picker and do not
        // reach the text.
        QTest::keyClicks(form->FontBox, QStringLiteral("x"));
        QCOMPARE(form->RichE->length(), 0);
        // The key goes to whatever has the focus at that moment, so the steps follow the real tab
        // chain and one wrong stop makes the next comparison fail.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->TamBox);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->RichE);
        // The chain ends in the text: there Tab is a character to insert, which is why the focus
        // stays and the content becomes a single tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form->RichE);
        QCOMPARE(form->RichE->toPlainText(), QStringLiteral("\t"));
    }

    void controlsHaveTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        // Only the left edge and the width of the rectangle carry data. Its top and height are
        // left at 0 and are not compared.
        QTest::addColumn<QRect>("rect");
        // Toolbars: left edges and sizes within their bar.
        const struct {
            // Items stand edge to edge, so each left is the previous left plus the previous width:
            // 0 + 8 = 8, then 8 + 23 = 31. Changing one width moves every later item of that bar.
            // The formatting bar ends at 520 + 8 = 528, within the 534 of the client area.
            const char *name;
            int left, width;
        } padrao[] = {{"ToolButton21", 0, 8},   {"ToolButton1", 8, 23},
                      {"ToolButton2", 31, 23},  {"ToolButton3", 54, 23},
                      {"ToolButton5", 77, 8},   {"ToolButton6", 85, 23},
                      {"ToolButton7", 108, 23}, {"ToolButton9", 131, 23},
                      {"ToolButton11", 154, 8}, {"ToolButton12", 162, 23},
                      {"ToolButton13", 185, 8}, {"ToolButton14", 193, 23},
                      {"ToolButton22", 216, 8}},
          formatacao[] = {{"ToolButton17", 0, 8},
                          {"FontBox", 8, 193},
                          {"ToolButton20", 201, 8},
                          {"TamBox", 209, 49},
                          {"ToolButton18", 258, 8},
                          {"N", 266, 23},
                          {"I", 289, 23},
                          {"S", 312, 23},
                          {"T", 335, 23},
                          {"ToolButton19", 358, 8},
                          {"FontBotao", 366, 23},
                          {"ToolButton24", 389, 23},
                          {"ToolButton15", 412, 8},
                          {"SP", 420, 23},
                          {"ToolButton4", 443, 8},
                          {"ToolButton8", 451, 23},
                          {"ToolButton10", 474, 23},
                          {"ToolButton16", 497, 23},
                          {"ToolButton23", 520, 8}};
        // Positions are taken relative to the bar's first item, which sits
        // at the bar's left border.
        for (const auto &item : padrao)
            QTest::newRow(item.name)
                << QString::fromLatin1(item.name) << QRect(item.left, 0, item.width, 0);
        for (const auto &item : formatacao)
            QTest::newRow(item.name)
                << QString::fromLatin1(item.name) << QRect(item.left, 0, item.width, 0);
    }
    void controlsHaveTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        auto *item = form->findChild<QWidget *>(name);
        QVERIFY(item);
        // The cast fails if the item is not a direct child of a toolbar. The positions compared
        // below are relative to the parent, so they would mean nothing in another container.
        auto *bar = qobject_cast<ToolBar *>(item->parentWidget());
        QVERIFY(bar);
        const int origin = bar->layout()->contentsRect().left();
        QCOMPARE(item->x() - origin, rect.left());
        QCOMPARE(item->width(), rect.width());
        QCOMPARE(item->y(), bar->layout()->contentsRect().top());
    }

    void clientAreaHasItsStoredLayout()
    {
        QWidget *client = form->centralWidget();
        // The contents rectangle leaves out the layout's margins. local() subtracts its corner, so
        // the expected places count from 0, 0 whatever those margins are.
        const QRect inner = client->layout()->contentsRect();
        QCOMPARE(inner.size(), QSize(534, 327));
        auto local = [&](QWidget *w) { return w->geometry().translated(-inner.topLeft()); };
        // The four strips fill the height without gaps: 28 + 28 + 248 + 23 = 327. A change to one
        // of them has to be balanced by another.
        QCOMPARE(local(form->padrao), QRect(0, 0, 534, 28));
        QCOMPARE(local(form->formatacao), QRect(0, 28, 534, 28));
        QCOMPARE(local(form->RichE), QRect(0, 56, 534, 248));
        QCOMPARE(local(form->Panel1), QRect(0, 304, 534, 23));
        QCOMPARE(form->SpeedButton1->geometry(), QRect(5, 3, 17, 17));
        QCOMPARE(form->SpeedButton2->geometry(), QRect(26, 3, 17, 17));
        QCOMPARE(form->SpeedButton3->geometry(), QRect(47, 3, 17, 17));
        // The status line ends at 70 + 657 = 727, beyond the starting width of 534, so its right
        // part is out of view until the window is widened.
        QCOMPARE(form->Status->geometry(), QRect(70, 1, 657, 19));
        QCOMPARE(form->DH->geometry(), QRect(672, 3, 119, 17));
        // The panels follow each other without gaps and add up to the control's width: 464 + 8 +
        // 120 + 65 = 657.
        QCOMPARE(form->Status->panelRect(0), QRect(0, 0, 464, 19));
        QCOMPARE(form->Status->panelRect(1), QRect(464, 0, 8, 19));
        QCOMPARE(form->Status->panelRect(2), QRect(472, 0, 120, 19));
        QCOMPARE(form->Status->panelRect(3), QRect(592, 0, 65, 19));
    }

    void bottomBarKeepsItsPlacesWhenTheWindowGrows()
    {
        form->resize(form->width() + 300, form->height() + 100);
        // The client area grows from 534 to 534 + 300 = 834. The new layout may come only with
        // later events, so the width is awaited before the other places are read.
        QTRY_COMPARE(form->Panel1->width(), 834);
        QCOMPARE(form->Status->geometry(), QRect(70, 1, 657, 19));
        QCOMPARE(form->DH->geometry(), QRect(672, 3, 119, 17));
        // The text takes all the growth: 248 + 100 = 348 in height, as neither toolbar nor the
        // bottom bar gets taller.
        QCOMPARE(form->RichE->size(), QSize(834, 348));
    }

    void narrowWindowWrapsTheToolbars()
    {
        // Read before the resize, because the check below needs the height from when each toolbar
        // had one row.
        const int textHeight = form->RichE->height();
        form->resize(300, form->height());
        QTRY_VERIFY(form->formatacao->height() > 28);
        // At this width the formatting bar breaks after N; the standard bar fits.
        QCOMPARE(form->formatacao->height(), 28 + ToolBar::RowHeight);
        QCOMPARE(form->padrao->height(), 28);
        // The window keeps its height, so the second toolbar row must be taken from the text and
        // from nothing else.
        QCOMPARE(form->RichE->height(), textHeight - ToolBar::RowHeight);
        QCOMPARE(form->N->y(), form->FontBox->y());
        QCOMPARE(form->I->y(), form->N->y() + ToolBar::RowHeight);
        QCOMPARE(form->I->x(), form->findChild<QWidget *>(QStringLiteral("ToolButton17"))->x());
    }

    void textAreaHasItsFontAndSettings()
    {
        const QFont font = form->RichE->font();
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pointSize(), 10);
        QVERIFY(!font.bold() && !font.italic() && !font.underline() && !font.strikeOut());
        QCOMPARE(form->RichE->palette().color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(form->RichE->viewport()->cursor().shape(), Qt::IBeamCursor);
        // Scroll bars only as needed, and lines wrap at the area's width: a
        // long one takes rows, never a scroll sideways.
        QVERIFY(!form->RichE->verticalScrollBar()->isVisible());
        QVERIFY(!form->RichE->horizontalScrollBar()->isVisible());
        // One paragraph of 60 times 8 = 480 characters, far too long for a single row, so wrapping
        // has to show as more than one row for paragraph 0.
        form->RichE->setPlainText(QStringLiteral("palavra ").repeated(60));
        QVERIFY(form->RichE->rowCounter().rowsOf(0) > 1);
        QVERIFY(!form->RichE->horizontalScrollBar()->isVisible());
        // Sixty line breaks make 61 paragraphs, more than the area's height can show. The vertical
        // bar may appear only after a layout pass, so it is awaited.
        form->RichE->setPlainText(QStringLiteral("linha\n").repeated(60));
        QTRY_VERIFY(form->RichE->verticalScrollBar()->isVisible());
        QVERIFY(!form->RichE->horizontalScrollBar()->isVisible());
    }

    void pastingFormattedTextInsertsPlainText()
    {
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<b>negrito</b> <i>texto</i>"));
        mime->setText(QStringLiteral("negrito texto"));
        // The clipboard takes ownership of the data, so the test must not delete it.
        QApplication::clipboard()->setMimeData(mime);
        form->RichE->setFocus();
        form->RichE->paste();
        QCOMPARE(form->RichE->toPlainText(), QStringLiteral("negrito texto"));
    }

    void fontPickerListsTheFacesSortedWithDefault()
    {
        QStringList items;
        for (int i = 0; i < form->FontBox->count(); ++i)
            items << form->FontBox->itemText(i);
        QVERIFY(items.contains(QStringLiteral("Default")));
        QStringList sorted = items;
        // Case is ignored, so "arial" would sort before "Courier". A plain comparison would put
        // all capitals first.
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(items, sorted);
        // The picker starts on the first entry of the sorted list, whichever face that is;
        // "Default" is sorted in among the faces and gets no special place.
        QCOMPARE(form->FontBox->currentIndex(), 0);
        QCOMPARE(form->FontBox->currentText(), items.first());
    }

    void viewCommandsHideAndRestack()
    {
        auto order = [this] {
            // Names the upper of the two bars. It is a lambda so that QTRY_COMPARE can ask again
            // after each round of events.
            return form->padrao->y() < form->formatacao->y() ? QStringLiteral("padrao")
                                                             : QStringLiteral("formatacao");
        };
        form->Padrao1->trigger();
        QVERIFY(form->padrao->isHidden());
        QVERIFY(!form->Padrao1->isChecked());
        // With the standard bar gone the formatting bar has to move up to the top of the contents
        // area, leaving no gap.
        QTRY_COMPARE(form->formatacao->y(), form->centralWidget()->layout()->contentsRect().top());
        form->Padrao1->trigger();
        QVERIFY(form->Padrao1->isChecked());
        QTRY_VERIFY(form->padrao->isVisible());
        QTRY_COMPARE(order(), QStringLiteral("padrao"));

        // Hiding and showing the formatting bar puts it above the standard one: the bar shown last
        // is on top, not the one that was there at the start.
        form->Formatacao1->trigger();
        QVERIFY(!form->Formatacao1->isChecked());
        form->Formatacao1->trigger();
        QVERIFY(form->Formatacao1->isChecked());
        QTRY_COMPARE(order(), QStringLiteral("formatacao"));
        // Standard toolbar hidden and shown again goes back on top.
        form->Padrao1->trigger();
        form->Padrao1->trigger();
        QTRY_COMPARE(order(), QStringLiteral("padrao"));
    }

    void bothToolbarsHiddenLetTheTextReachTheMenu()
    {
        form->Padrao1->trigger();
        form->Formatacao1->trigger();
        QTRY_COMPARE(form->RichE->y(), form->centralWidget()->layout()->contentsRect().top());
    }

    void exitEndsTheProgramWithOtherWindowsOpen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu") << QStringLiteral("menu");
        QTest::newRow("toolbar") << QStringLiteral("toolbar");
        QTest::newRow("Alt+F4") << QStringLiteral("key");
        QTest::newRow("close button") << QStringLiteral("close");
    }
    void exitEndsTheProgramWithOtherWindowsOpen()
    {
        QFETCH(QString, how);
        // This window stays visible while the loop runs, so Qt's own rule of quitting after the
        // last window closes cannot end it. Only an exit path that quits the program explicitly
        // passes.
        QWidget other;
        other.setWindowTitle(QStringLiteral("outra"));
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // The timer fires once the event loop is running; a quit issued before that would have no
        // loop to end. Capturing by reference works because this function waits in
        // execWithWatchdog() while the action runs.
        QTimer::singleShot(0, form.get(), [&] {
            if (how == QLatin1String("menu"))
                form->Sair1->trigger();
            else if (how == QLatin1String("toolbar"))
                QTest::mouseClick(form->ToolButton14, Qt::LeftButton);
            else if (how == QLatin1String("key"))
                QTest::keyClick(form->RichE, Qt::Key_F4, Qt::AltModifier);
            else
                form->close();
        });
        // The loop must end by the command, not by the watchdog.
        const test::LoopEnd end = test::execWithWatchdog(5000);
        QCOMPARE(end.code, 0);
        QVERIFY(!end.byWatchdog);
    }

    // The windows' font "MS Sans Serif" 8 pt has a stand-in with its widths
    // (installed by the project's scripts): in it the caret panel holds a
    // three-digit line and a two-digit column.
    void caretPanelHoldsThreeDigitLinesWhole()
    {
        QCOMPARE(QFontInfo(form->Status->font()).family(), QStringLiteral("MS Sans Serif"));
        form->resize(800, form->height()); // the panel in view
        const QString whole = QStringLiteral("Linha: 999  Caracter: 99");
        const QRect room = form->Status->panelTextRect(2);
        QVERIFY2(QFontMetrics(form->Status->font()).horizontalAdvance(whole) <= room.width(),
                 qPrintable(QString::number(room.width())));
        // What the screen shows: the last digit is drawn, inside the panel.
        const auto inkEnd = [&](const QString &text) {
            // The panel is drawn with the given text and scanned for the rightmost dark column,
            // which is returned; -1 means nothing was drawn.
            form->Status->setPanelText(2, text);
            const QImage shot = form->Status->grab(room).toImage();
            // The background is sampled at the right edge, halfway down. That spot must stay free
            // of text, which the last check of this test confirms for the longer string.
            const QRgb paper = shot.pixel(shot.width() - 1, shot.height() / 2);
            // A pixel counts as ink when its gray is more than 64 below the background: against
            // 200, anything under 136. Faint smoothing at the edges of the letters is ignored.
            int last = -1;
            // Between the bevel's top and bottom lines.
            for (int x = 0; x < shot.width(); ++x)
                for (int y = 1; y < shot.height() - 1; ++y)
                    if (qGray(shot.pixel(x, y)) < qGray(paper) - 64)
                        last = x;
            return last;
        };
        // The two texts differ only in the last digit. If the panel cut that digit off, both would
        // end at nearly the same column, so the longer one must reach more than 3 columns further.
        const int withOneDigit = inkEnd(QStringLiteral("Linha: 999  Caracter: 9"));
        const int withTwoDigits = inkEnd(whole);
        QVERIFY2(withTwoDigits > withOneDigit + 3,
                 qPrintable(QStringLiteral("%1 %2").arg(withOneDigit).arg(withTwoDigits)));
        QVERIFY(withTwoDigits < room.width() - 1);
    }

    // Every control that takes the window's font shows the same stand-in,
    // the password window's field included.
    void controlsWithTheWindowFontShareItsStandIn_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::newRow("face picker") << "Form1"
                                     << "FontBox";
        QTest::newRow("size picker") << "Form1"
                                     << "TamBox";
        QTest::newRow("bottom bar") << "Form1"
                                    << "Panel1";
        QTest::newRow("clock") << "Form1"
                               << "DH";
        QTest::newRow("status bar") << "Form1"
                                    << "Status";
        QTest::newRow("password field") << "Form3"
                                        << "Edit1";
    }
    void controlsWithTheWindowFontShareItsStandIn()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        // Rows for Form1 look in the main window; the Form3 row replaces the holder once that
        // window has opened.
        QWidget *holder = form.get();
        if (window == QLatin1String("Form3")) {
            QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
            // The active window can be null while the focus moves, so it is tested before its name
            // is read.
            QTRY_VERIFY(QApplication::activeWindow() &&
                        QApplication::activeWindow()->objectName() == window);
            holder = QApplication::activeWindow();
        }
        auto *widget = holder->findChild<QWidget *>(control);
        QVERIFY(widget);
        // QFontInfo reports the font really used for drawing, whereas widget->font() would repeat
        // the requested name even if another face had replaced it.
        const QFontInfo shown(widget->font());
        QCOMPARE(shown.family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(widget->font().pointSize(), 8);
        QCOMPARE(QFontMetrics(widget->font()).height(), 13); // the classic 8-point line
        // Only the second window is closed here; the main window is left to cleanup().
        if (holder != form.get())
            holder->close();
    }

    void qtDialogsSpeakPortuguese()
    {
        // Asks the application itself, so this covers a translator already installed in it.
        // qtTranslationFound() below loads one of its own.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Cancelar"));
    }

    // Qt's folder where it has the file; the built-in copy where it has none,
    // as with a static Qt on Windows.
    void qtTranslationFound_data()
    {
        QTest::addColumn<bool>("emptyFolder");
        QTest::newRow("Qt's translations folder") << false;
        QTest::newRow("folder without it") << true;
    }

    void qtTranslationFound()
    {
        QFETCH(bool, emptyFolder);
        // Exists in both rows but serves as the search folder only in the second, where no
        // translation can be found in it.
        QTemporaryDir empty;
        const QString folder =
            emptyFolder ? empty.path() : QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Never installed in the application; the test queries it directly, so the texts the
        // program already uses cannot hide a failed load.
        QTranslator translator;
        QVERIFY(velmorath::loadQtTranslation(translator, folder));
        QCOMPARE(translator.translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
        // A path beginning with a colon is a Qt resource, that is, the built-in copy. It must be
        // used when the folder is empty and only then.
        QCOMPARE(translator.filePath().startsWith(QLatin1Char(':')), emptyFolder);
    }
};

VELMORATH_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
