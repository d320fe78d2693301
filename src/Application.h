#pragma once

#include <QFont>

class QApplication;

namespace velmorath {

// Settings of the application object shared by the program and the tests:
// names, the program icon, the windows' font and Qt's own texts in Brazilian
// Portuguese.
void setupApplication(QApplication &app);

// The windows' font, "MS Sans Serif" 8 pt, taken by the controls that do not
// set one of their own.
QFont windowFont();

} // namespace velmorath
