#include "common/Application.h"

#include "common/Pictures.h"
#include "platform/System.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

namespace velmorath {

// The windows are laid out for "MS Sans Serif" 8 pt, a bitmap face that
// Linux lacks; the nearest outline faces are wider, so captions and the
// caret panel would be cut. Wine's clone of it, with the same bitmaps and
// widths, stands in where it is installed (Debian's fonts-wine).
static void addWindowFont()
{
    const QString file = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                QStringLiteral("wine/fonts/ms_sans_serif.ttf"));
    if (!file.isEmpty())
        QFontDatabase::addApplicationFont(file);
}

// Qt's dialogs keep the file dialog's history and folders and the colour
// dialog's custom colours in settings shared by every Qt program and write
// them when they go. This program keeps no state between runs: those
// settings (the native format, a file here) go to a folder below the
// program's own file, which no one can make, so they are neither read nor
// written. On Windows they are the registry, which no path redirects
// (platform/DialogSettings).
static void keepQtDialogsFromSettings()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QCoreApplication::applicationFilePath());
}

QFont windowFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    return font;
}

void setupApplication(QApplication &app)
{
    // A save that fails half-way is reported with the text still in the
    // window, not by the end of the program.
    System::keepWriteSignalsFromEndingTheProgram();
    // The window titles carry the program's title themselves; a display name
    // would be appended to them by some desktops.
    QApplication::setApplicationName(QStringLiteral("velmorath"));
    QApplication::setOrganizationName(QStringLiteral("velmorath"));
    // Lets the desktop match the windows with the installed desktop entry.
    QApplication::setDesktopFileName(QStringLiteral("velmorath"));
    QApplication::setWindowIcon(Pictures::own(QStringLiteral("application")));
    // A bitmap face is drawn at its own pixels only: on a scaled screen the
    // outline faces that fontconfig offers stand in instead.
    if (app.devicePixelRatio() == 1.0)
        addWindowFont();
    keepQtDialogsFromSettings();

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
