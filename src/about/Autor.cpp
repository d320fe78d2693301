/*
 * Builds a fixed-size, frameless window entirely in code and connects its two clickable children
 * and its activation to handlers. The constructor stacks the children over a background animation,
 * then places and names the finished window. Picture clicks come in through a signal, address
 * clicks through an event filter and activation through the window's own event method; each runs
 * its handler inside ErrorBox::run.
 */
#include "about/Autor.h"

#include "about/SoundChoice.h"
#include "common/Accessibility.h"
#include "common/Application.h"
#include "common/ErrorBox.h"
#include "common/HintTracker.h"
#include "common/SecondaryWindow.h"
#include "common/Settings.h"
#include "platform/PlatformServices.h"
#include "widgets/GifAnimator.h"
#include "widgets/ShadowLabel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace velmorath {

namespace {

// The window was laid out for these faces' widths; Liberation Sans has
// Arial's metrics where the first is missing.
QFont labelFont(const QString &face, bool underline)
{
    QFont font;
    font.setFamilies({face, QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPointSize(12);
    font.setBold(true);
    // The stand-in "MS Sans Serif" is a bitmap face without bold.
    font.setStyleStrategy(QFont::ForceOutline);
    font.setUnderline(underline);
    return font;
}

QLabel *addLabel(QWidget *parent, const QString &name, const QString &text, const QColor &color,
                 bool underline, QPoint at)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(labelFont(QStringLiteral("MS Sans Serif"), underline));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // The window's button-face background would otherwise make the labels
    // draw in the button-text colour.
    label->setForegroundRole(QPalette::WindowText);
    // The font has to be set by now, because the width kept below is measured from the text; only
    // the height is forced to 20.
    label->adjustSize();
    label->setGeometry(QRect(at, QSize(label->width(), 20)));
    return label;
}

} // namespace

TForm2::TForm2(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(AppTitle);
    setFont(windowFont());
    setFixedSize(313, 251);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    // Closing also deletes the window, so it must be created with new, and a plain pointer to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    // Created first so that the later siblings stack above it. From x = -16 a width of 329 ends
    // exactly at the window's 313; from y = -17 a height of 274 reaches 257, past the bottom edge
    // at 251.
    RxGIFAnimator2 = new GifAnimator(this);
    RxGIFAnimator2->setObjectName(QStringLiteral("RxGIFAnimator2"));
    RxGIFAnimator2->setStretch(true);
    RxGIFAnimator2->setGeometry(-16, -17, 329, 274);
    RxGIFAnimator2->load(QStringLiteral(":/animations/RxGIFAnimator2.gif"));

    RxGIFAnimator1 = new GifAnimator(this);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    RxGIFAnimator1->setGeometry(112, 176, 88, 31);
    RxGIFAnimator1->setAutoSize(true);
    RxGIFAnimator1->load(QStringLiteral(":/animations/RxGIFAnimator1.gif"));
    HintTracker::setHint(RxGIFAnimator1, QStringLiteral("Clique na imagem para Sair!"), true);
    connect(RxGIFAnimator1, &GifAnimator::clicked, this,
            [this] { ErrorBox::run([this] { RxGIFAnimator1Click(); }); });

    RxLabel2 = new ShadowLabel(AppTitle, this);
    RxLabel2->setObjectName(QStringLiteral("RxLabel2"));
    RxLabel2->setFont(labelFont(QStringLiteral("Arial"), false));
    RxLabel2->move(41, 150);
    RxLabel2->resize(RxLabel2->width(), 19);

    Label1 = addLabel(this, QStringLiteral("Label1"), Settings::authorEmail(), Qt::blue, true,
                      QPoint(80, 224));
    Label1->setCursor(Qt::PointingHandCursor);
    // QLabel has no signal for a plain click, so its mouse events are watched in eventFilter.
    Label1->installEventFilter(this);
    Label2 = addLabel(this, QStringLiteral("Label2"), QStringLiteral("Email:"), Qt::white, false,
                      QPoint(24, 224));

    SecondaryWindow::centreOnDesktop(this);
    SecondaryWindow::ownByApplication(this);
    // Comes last because it walks the children that exist at this moment and reads the hints
    // already set on them.
    nameControlsForScreenReaders(this);
}

// The sound plays before the base class handles the activation, and again whenever the user
// returns from another window.
bool TForm2::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        ErrorBox::run([this] { FormActivate(); });
    return QWidget::event(event);
}

// A click counts when the left button is released inside the label, so dragging off it cancels.
// The event is passed on in either case.
bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            Label1->rect().contains(mouse->position().toPoint()))
            ErrorBox::run([this] { Label1Click(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::FormActivate()
{
    // Synchronous on purpose: nothing else happens until the sound has ended.
    SoundChoice::playActivationSound(Services::soundPlayer(), Services::launcher());
}

void TForm2::Label1Click()
{
    Services::launcher().openUrl(Services::native(QStringLiteral("mailto:") + Label1->text()));
}

// With WA_DeleteOnClose Qt defers the deletion, so the picture whose click is being handled still
// exists when this returns.
void TForm2::RxGIFAnimator1Click()
{
    close();
}

} // namespace velmorath
