/*
 * Builds the password window and reacts to its field, which is checked on every change without a
 * confirming button. Edit1Change() waits for the full length, then reads the settings and asks
 * PasswordCheck. A match shows a message, sets the wallpaper and closes the window; anything else
 * empties the field. Closing also releases the window, so no pointer to it may be relied on
 * afterwards.
 */
#include "password/password.h"

#include "common/Application.h"

#include "common/Accessibility.h"
#include "common/ErrorBox.h"
#include "common/Pictures.h"
#include "common/SecondaryWindow.h"
#include "password/PasswordCheck.h"
#include "password/WallpaperSetter.h"
#include "platform/PlatformServices.h"
#include "widgets/GifAnimator.h"
#include "widgets/ShadowLabel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>

namespace velmorath {

namespace {

// The field masks every character with "*", whatever the style's own mask.
class AsteriskStyle : public QProxyStyle {
public:
    // Creates a base style of its own by name, because a proxy given the application's style
    // object would take ownership of it.
    AsteriskStyle() : QProxyStyle(QApplication::style()->name()) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        // No delay, so a typed character is never shown readable for a moment first.
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QFrame *addBevel(QWidget *parent, const QString &name, QRect geometry, int shape)
{
    auto *bevel = new QFrame(parent);
    bevel->setObjectName(name);
    bevel->setFrameStyle(shape | QFrame::Sunken);
    bevel->setGeometry(geometry);
    return bevel;
}

ShadowLabel *addLine(QWidget *parent, const QString &name, const QString &text, QPoint at)
{
    auto *label = new ShadowLabel(text, parent);
    label->setObjectName(name);
    // Liberation Sans has Arial's widths, for which the window was laid out.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial")});
    font.setPointSize(12);
    font.setBold(true);
    // The stand-in "MS Sans Serif" is a bitmap face without bold.
    font.setStyleStrategy(QFont::ForceOutline);
    label->setFont(font);
    label->move(at);
    return label;
}

GifAnimator *addColumn(QWidget *parent, const QString &name, QPoint at)
{
    auto *column = new GifAnimator(parent);
    column->setObjectName(name);
    column->setGeometry(QRect(at, QSize(38, 38)));
    column->setAutoSize(true);
    column->load(QStringLiteral(":/animations/coluna.gif"));
    return column;
}

} // namespace

TForm3::TForm3(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Password:"));
    setFont(windowFont());
    setWindowIcon(Pictures::own(QStringLiteral("form3")));
    setFixedSize(244, 150);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    // The palette colour is only painted over the window because autoFillBackground is switched on
    // with it.
    setPalette(black);
    setAutoFillBackground(true);

    // Created in drawing order; the field comes last and lies on top.
    Bevel1 = addBevel(this, QStringLiteral("Bevel1"), QRect(8, 48, 228, 97), QFrame::Panel);
    Bevel17 = addBevel(this, QStringLiteral("Bevel17"), QRect(72, 11, 104, 32), QFrame::Box);
    RxLabel1 = addLine(this, QStringLiteral("RxLabel1"),
                       QStringLiteral("Digite a senha Correta..."), QPoint(16, 48));
    RxLabel2 = addLine(this, QStringLiteral("RxLabel2"), QStringLiteral("Dica: Faz Parte do Meu"),
                       QPoint(16, 72));
    RxLabel3 =
        addLine(this, QStringLiteral("RxLabel3"), QStringLiteral("CodiNome..."), QPoint(16, 96));
    RxLabel4 = addLine(this, QStringLiteral("RxLabel4"), QStringLiteral("HEHEHEHEHEHEHE..."),
                       QPoint(16, 120));
    RxGIFAnimator1 = addColumn(this, QStringLiteral("RxGIFAnimator1"), QPoint(194, 8));
    RxGIFAnimator2 = addColumn(this, QStringLiteral("RxGIFAnimator2"), QPoint(16, 8));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(92, 16, 65, 21);
    auto *style = new AsteriskStyle;
    // setStyle() does not take ownership, so the style is made a child of the field and dies with
    // it.
    style->setParent(Edit1);
    Edit1->setStyle(style);
    Edit1->setEchoMode(QLineEdit::Password);
    // Longer than a password on purpose or not, the field accepts more than seven characters; such
    // a text is simply not checked.
    Edit1->setMaxLength(32767);
    // The prompt above the field is what a screen reader names it by.
    Edit1->setAccessibleName(RxLabel1->text());
    // Edit1Change() can throw, so it runs inside ErrorBox::run instead of directly in the signal's
    // delivery.
    connect(Edit1, &QLineEdit::textChanged, this,
            [this] { ErrorBox::run([this] { Edit1Change(); }); });
    Edit1->setFocus();

    SecondaryWindow::centreOnDesktop(this);
    SecondaryWindow::ownByApplication(this);
    nameControlsForScreenReaders(this);
    // Constructing the window also opens it; the caller needs no show().
    show();
}

void TForm3::Edit1Change()
{
    const QString text = Edit1->text();
    // Typing triggers the check at the seventh character, while pasting eight at once does
    // nothing. It also ends the nested call that clear() causes through textChanged, since the
    // text is then empty.
    if (PasswordCheck::characterCount(text) != PasswordCheck::Length)
        return;
    // The window may be gone by the time a message box returns, so members are touched again only
    // after testing this pointer.
    const QPointer<TForm3> self(this);
    // Read anew for each complete entry, so a setting changed while the window is open counts at
    // the next try.
    const PasswordCheck check = PasswordCheck::fromSettings();
    if (check.isDamaged()) {
        // Refused like a wrong password, with what is wrong and how to mend it.
        Edit1->clear();
        // Thrown after the field is cleared, so the user can start over once the message has been
        // read.
        throw CommandError(PasswordCheck::damagedText());
    }
    if (check.matches(text)) {
        ErrorBox::showMessage(
            QStringLiteral("Senha válida! Obrigado por utilizar o meu Programa!"));
        if (!self)
            return;
        // Comes before close(): if storing the wallpaper throws, the window stays open.
        SetWallpaper(Wallpaper, false);
        close();
    } else {
        ErrorBox::showMessage(QStringLiteral("Senha Inválida!"));
        if (self)
            Edit1->clear();
    }
}

void TForm3::SetWallpaper(const QString &path, bool tile)
{
    // The local owner keeps the registry object alive until the call below has finished with it.
    const auto registry = Services::newRegistry();
    setWallpaper(*registry, Services::desktop(), Services::native(path), tile);
}

void TForm3::FormClose()
{
    // Released once the close has completed, never from inside it.
    setAttribute(Qt::WA_DeleteOnClose);
}

void TForm3::closeEvent(QCloseEvent *event)
{
    // QWidget looks at the attribute after this handler returns with the event accepted, so
    // setting it here is early enough. The deletion itself is deferred, which lets Edit1Change()
    // return normally after calling close().
    FormClose();
    event->accept();
}

} // namespace velmorath
