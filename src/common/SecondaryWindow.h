#pragma once

#include <QSize>

class QWidget;

namespace velmorath::SecondaryWindow {

// Places a window centred on the virtual desktop, by its outside size when
// given, else by its own size.
void centreOnDesktop(QWidget *window, QSize outside = QSize());

// The About and password windows belong to no other window: each lives
// until it is closed, at the latest until the program ends.
void ownByApplication(QWidget *window);

} // namespace velmorath::SecondaryWindow
