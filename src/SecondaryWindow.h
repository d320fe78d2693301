#pragma once

class QWidget;

namespace velmorath::SecondaryWindow {

// Places a window of its stored client size centred on the virtual desktop.
void centreOnDesktop(QWidget *window);

// The About and password windows belong to no other window: each lives
// until it is closed, at the latest until the program ends.
void ownByApplication(QWidget *window);

} // namespace velmorath::SecondaryWindow
