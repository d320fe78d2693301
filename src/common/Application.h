#pragma once

#include <QFont>

class QApplication;
class QString;
class QTranslator;

namespace velmorath {

// Settings of the application object shared by the program and the tests:
// names, the program icon, the windows' font and Qt's own texts in Brazilian
// Portuguese.
void setupApplication(QApplication &app);

// The windows' font, "MS Sans Serif" 8 pt, taken by the controls that do not
// set one of their own.
QFont windowFont();

// Loads Qt's own Portuguese texts into translator: from qtFolder (Qt's
// translations folder, whose copy matches the Qt in use) or else from the
// copy built into the program, which a static Qt on Windows relies on.
bool loadQtTranslation(QTranslator &translator, const QString &qtFolder);

} // namespace velmorath
