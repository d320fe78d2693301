#include "common/Application.h"
#include "common/Settings.h"
#include "mainwindow/Editor.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    velmorath::setupApplication(app);
    // Files written by older versions were readable by everyone.
    velmorath::Settings::tightenFiles();
    velmorath::TForm1 form1;
    form1.showCentred();
    return app.exec();
}
