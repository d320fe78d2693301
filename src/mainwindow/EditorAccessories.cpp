// The bottom bar's accessories (clock, calculator, password window) and the
// About window.
#include "about/Autor.h"
#include "accessories/ClockText.h"
#include "common/Settings.h"
#include "mainwindow/Editor.h"
#include "password/password.h"
#include "platform/PlatformServices.h"
#include "platform/WindowsPath.h"

#include <QDateTime>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

namespace velmorath {

// Runs after buildBottomBar, which creates the DH label that each tick writes to. The first tick
// comes a second after the start, so the label is empty until then.
void TForm1::setupAccessories()
{
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // A coarse timer may fire 5 % early or late and skip a second on show.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
}

void TForm1::Timer1Timer()
{
    // Also runs while the label is hidden, so the time is current when it is shown.
    DH->setText(ClockText::format(QDateTime::currentDateTime(), QLocale()));
}

void TForm1::SpeedButton2Click()
{
    // Flips the label: isHidden is true when it is hidden, and that value becomes its new
    // visibility.
    DH->setVisible(DH->isHidden());
}

void TForm1::SpeedButton3Click()
{
    // Worked out on each click, so the setting's value at that moment counts.
    const std::string calculator =
        Services::native(WindowsPath::toLocal(Settings::calculatorPath()));
    if (Services::launcher().isFile(calculator)) {
        Services::launcher().startProgram(calculator);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Erro De Instalaçao"),
                    QStringLiteral("Erro Nº1, Por Favor instale a calculadora!"), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("CalculatorError"));
    // Blocks until the user dismisses the message.
    box.exec();
}

void TForm1::SpeedButton1Click()
{
    auto *window = new TForm3;
    window->raise();
    window->activateWindow();
}

void TForm1::Autor1Click()
{
    auto *window = new TForm2;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace velmorath
