/*
 * Sets up the Qt application, shows the form and runs the event loop.
 */
#include "Application.h"
#include "Editor.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    velmorath::setupApplication(app);
    velmorath::TForm1 form1;
    form1.showCentred();
    return app.exec();
}
