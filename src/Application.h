#pragma once

class QApplication;

namespace velmorath {

// Settings of the application object shared by the program and the tests:
// names, the program icon and Qt's own texts in Brazilian Portuguese.
void setupApplication(QApplication &app);

} // namespace velmorath
