// Draws the pictures of the README and docs/ with the program's own windows,
// driven as a user drives them:
//   velmorath-screenshots [--double-density] FOLDER NAME...
// NAME is main-window (with status-bar), formatting, about-window,
// password-window or, with --double-density, main-window-2x.
#include "about/Autor.h"
#include "common/Application.h"
#include "mainwindow/Editor.h"
#include "password/password.h"
#include "platform/PlatformServices.h"
#include "textarea/RichEdit.h"
#include "widgets/GifAnimator.h"
#include "widgets/StatusLine.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <map>

using namespace velmorath;

namespace {

// The About window plays a sound each time it is activated: not here.
class Silence : public platform::SoundPlayer {
public:
    void playSync(const std::string &) override {}
};

// Processes events while it polls, so windows, hints and animations go on. It gives up after 5
// seconds and returns false; where a caller ignores that, the picture is taken of whatever shows
// by then.
bool waitFor(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 5000);
}

bool save(const QPixmap &picture, const QString &file)
{
    if (!picture.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(file));
    return true;
}

// Each picture function starts here with a form of its own. The window must be active, not just
// visible, because keyboard input and the later searches through activeWindow depend on it.
bool openMainWindow(TForm1 &form)
{
    form.showCentred();
    return QTest::qWaitForWindowActive(&form);
}

// The window with a hint showing, then the bottom bar of a wider window with
// the caret panel and the clock.
bool mainWindow(const QDir &folder)
{
    TForm1 form;
    if (!openMainWindow(form))
        return false;
    form.RichE->setPlainText(QStringLiteral("Olá! Este é o editor |§Velmorath§|."));
    QTest::mouseMove(form.ToolButton2);
    waitFor([&] { return !form.Status->panelText(0).isEmpty(); });
    if (!save(form.grab(), folder.filePath(QStringLiteral("main-window.png"))))
        return false;

    // Widened only now, so that the first picture keeps the window's opening size.
    form.resize(800, form.height());
    form.RichE->setFocus();
    // The caret goes to the end of the text first, so that Return opens a new line there instead
    // of splitting the existing one.
    QTest::keyClick(form.RichE, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(form.RichE, Qt::Key_Return);
    QTest::keyClicks(form.RichE, QStringLiteral("Segunda linha"));
    QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    waitFor([&] { return !form.DH->text().isEmpty(); });
    QTest::mouseMove(form.SpeedButton2);
    // Compared with the exact text, because the panel may still hold the hint of ToolButton2 and a
    // test for any text could pass too early.
    waitFor([&] { return form.Status->panelText(0) == QStringLiteral("Data e Hora."); });
    return save(form.Panel1->grab(), folder.filePath(QStringLiteral("status-bar.png")));
}

// Paragraphs count from 0: in the text used by formatting, 1 is the centred line and 2 the last
// one. The store turns the number into a text position for the caret.
void caretToParagraph(TForm1 &form, int number)
{
    form.RichE->setCaret(form.RichE->store().paragraphStart(number));
}

// Times New Roman 18 pt, bold and struck out, dark red on pale yellow, one
// paragraph centred and one right-aligned.
bool formatting(const QDir &folder)
{
    TForm1 form;
    if (!openMainWindow(form))
        return false;
    form.RichE->setPlainText(QStringLiteral("Velmorath\nUm parágrafo centralizado\n"
                                            "e outro alinhado à direita."));
    // Emptied first, or the typed name would be mixed with the one already in the box.
    form.FontBox->lineEdit()->clear();
    QTest::keyClicks(form.FontBox->lineEdit(), QStringLiteral("Times New Roman"));
    form.TamBox->lineEdit()->clear();
    QTest::keyClicks(form.TamBox->lineEdit(), QStringLiteral("18"));
    QTest::mouseClick(form.N, Qt::LeftButton);
    QTest::mouseClick(form.T, Qt::LeftButton);
    // What the colour commands set once their dialog is answered.
    form.RichE->setColour(QPalette::Text, QColor(0x80, 0x00, 0x00));
    form.RichE->setColour(QPalette::Base, QColor(0xff, 0xf4, 0xc2));
    // The caret chooses the paragraph the next button aligns, so each move must come before its
    // click.
    caretToParagraph(form, 1);
    QTest::mouseClick(form.ToolButton10, Qt::LeftButton);
    caretToParagraph(form, 2);
    QTest::mouseClick(form.ToolButton16, Qt::LeftButton);
    // Lets pending events and repaints run before the window is grabbed.
    QTest::qWait(200);
    return save(form.grab(), folder.filePath(QStringLiteral("formatting.png")));
}

// At a frame where the skull shows.
bool aboutWindow(const QDir &folder)
{
    TForm1 form;
    if (!openMainWindow(form))
        return false;
    // The steps below run only once trigger returns, so this relies on the action opening its
    // window without blocking.
    form.Autor1->trigger();
    QPointer<TForm2> about;
    // Stores the active window and tests it in one step. The cast gives null while the main window
    // is still active, so polling goes on until the new window takes over.
    waitFor(
        [&] { return (about = qobject_cast<TForm2 *>(QApplication::activeWindow())) != nullptr; });
    if (!about || !QTest::qWaitForWindowExposed(about))
        return false;
    // Without frames there is nothing to wait for, so the wait ends at once. Otherwise it ends at
    // frame 5, the sixth, counting from 0.
    waitFor([&] {
        return about->RxGIFAnimator2->frameCount() == 0 ||
               about->RxGIFAnimator2->currentFrame() == 5;
    });
    // The picture is saved before closing, and only the result is used afterwards.
    const bool saved = save(about->grab(), folder.filePath(QStringLiteral("about-window.png")));
    about->close();
    return saved;
}

// With three letters typed.
bool passwordWindow(const QDir &folder)
{
    TForm1 form;
    if (!openMainWindow(form))
        return false;
    // Follows the same path as aboutWindow: a click opens the window, which is then found as the
    // active one.
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    QPointer<TForm3> window;
    waitFor(
        [&] { return (window = qobject_cast<TForm3 *>(QApplication::activeWindow())) != nullptr; });
    if (!window || !QTest::qWaitForWindowExposed(window))
        return false;
    QTest::keyClicks(window->Edit1, QStringLiteral("vel"));
    QTest::qWait(300);
    const bool saved = save(window->grab(), folder.filePath(QStringLiteral("password-window.png")));
    window->close();
    return saved;
}

bool mainWindowDoubleDensity(const QDir &folder)
{
    TForm1 form;
    if (!openMainWindow(form))
        return false;
    form.RichE->setPlainText(QStringLiteral("Velmorath numa tela de densidade dupla.\n"
                                            "Os desenhos e o texto continuam nítidos."));
    form.RichE->setFocus();
    QTest::qWait(100);
    const QPixmap shot = form.grab();
    // Checks the ratio the grab really has, so asking for this picture on an ordinary screen
    // without --double-density fails instead of writing a small image.
    if (shot.devicePixelRatio() != 2.0) {
        std::fprintf(stderr, "the screen is not of double density\n");
        return false;
    }
    return save(shot, folder.filePath(QStringLiteral("main-window-2x.png")));
}

// Exit code 2 marks a call that could not be carried out as given, apart from 1 for pictures that
// failed.
int usage()
{
    std::fprintf(stderr, "usage: velmorath-screenshots [--double-density] FOLDER NAME...\n"
                         "NAME: main-window formatting about-window password-window "
                         "main-window-2x\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    // Index of FOLDER: 1, or 2 when the option comes before it. The option is recognised only as
    // the first argument.
    int first = 1;
    if (argc > 1 && qstrcmp(argv[1], "--double-density") == 0) {
        // Qt reads the scale factor once, when the application starts.
        qputenv("QT_SCALE_FACTOR", "2");
        // Per-screen factors would be combined with the one above, and the ratio might no longer
        // be 2.
        qunsetenv("QT_SCREEN_SCALE_FACTORS");
        ++first;
    }
    // One folder and at least one name are needed: three arguments counting the program's name,
    // four with the option.
    if (argc < first + 2)
        return usage();
    // Settings in Qt's test locations, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    setupApplication(app);
    Silence silence;
    // Only the address of the local object is handed over, so it must be in place before any
    // window opens and stay alive while windows are in use.
    Services::setSoundPlayer(&silence);

    // Pictures are drawn in the order of the command line, not of this map, and a name given twice
    // is drawn twice.
    const std::map<QString, std::function<bool(const QDir &)>> pictures = {
        {QStringLiteral("main-window"), mainWindow},
        {QStringLiteral("formatting"), formatting},
        {QStringLiteral("about-window"), aboutWindow},
        {QStringLiteral("password-window"), passwordWindow},
        {QStringLiteral("main-window-2x"), mainWindowDoubleDensity},
    };
    const QDir folder(QString::fromLocal8Bit(argv[first]));
    if (!QDir().mkpath(folder.path()))
        return usage();
    int failed = 0;
    for (int i = first + 1; i < argc; ++i) {
        const auto picture = pictures.find(QString::fromLocal8Bit(argv[i]));
        // Names are looked up one at a time, so pictures named before an unknown one have already
        // been drawn.
        if (picture == pictures.end())
            return usage();
        // A failed picture is counted and the rest still get their turn; one failure is enough for
        // exit code 1.
        if (!picture->second(folder)) {
            std::fprintf(stderr, "%s was not drawn\n", argv[i]);
            ++failed;
        }
    }
    // Withdrawn before the local player goes out of scope, so that no pointer to it remains.
    Services::setSoundPlayer(nullptr);
    return failed == 0 ? 0 : 1;
}
