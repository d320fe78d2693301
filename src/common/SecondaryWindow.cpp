/*
 * Positions windows on the virtual desktop and ties their lifetime to the application's.
 */
#include "common/SecondaryWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace velmorath::SecondaryWindow {

void centreOnDesktop(QWidget *window, QSize outside)
{
    if (!outside.isValid())
        outside = window->size();
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect desktop = screen->virtualGeometry();
    // A 400 pixel wide window on a 1920 pixel desktop starts 760 from its left; one larger than
    // the desktop starts at its edge, not before it.
    window->move(desktop.x() + std::max(0, (desktop.width() - outside.width()) / 2),
                 desktop.y() + std::max(0, (desktop.height() - outside.height()) / 2));
}

void ownByApplication(QWidget *window)
{
    // Becomes null if the window is destroyed earlier, making the delete harmless.
    QPointer<QWidget> guard(window);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [guard] { delete guard; });
}

} // namespace velmorath::SecondaryWindow
