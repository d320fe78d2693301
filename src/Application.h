#pragma once

class QApplication;
class QString;
class QTranslator;

namespace velmorath {

// Settings of the application object shared by the program and the tests:
// names, the program icon and Qt's own texts in Brazilian Portuguese.
void setupApplication(QApplication &app);

// Loads Qt's own Portuguese texts into translator: from qtFolder (Qt's
// translations folder, whose copy matches the Qt in use) or else from the
// copy built into the program, which a static Qt on Windows relies on.
bool loadQtTranslation(QTranslator &translator, const QString &qtFolder);

} // namespace velmorath
