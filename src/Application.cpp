#include "Application.h"

#include "Pictures.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velmorath {

void setupApplication(QApplication &app)
{
    // The window titles carry the program's title themselves; a display name
    // would be appended to them by some desktops.
    QApplication::setApplicationName(QStringLiteral("velmorath"));
    QApplication::setOrganizationName(QStringLiteral("velmorath"));
    // Lets the desktop match the windows with the installed desktop entry.
    QApplication::setDesktopFileName(QStringLiteral("velmorath"));
    QApplication::setWindowIcon(Pictures::own(QStringLiteral("application")));

    // Qt's dialogs and buttons speak Portuguese whatever the machine's locale.
    auto *translator = new QTranslator(&app);
    if (loadQtTranslation(*translator, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

bool loadQtTranslation(QTranslator &translator, const QString &qtFolder)
{
    const QString name = QStringLiteral("qtbase_pt_BR");
    return translator.load(name, qtFolder) ||
           translator.load(name, QStringLiteral(":/translations"));
}

} // namespace velmorath
