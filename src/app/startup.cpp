#include "startup.h"

#include "application.h"
#include "page_viewer.h"
#include "sandbox.h"
#include "tform1.h"
#include "tform3.h"
#include "tlogo.h"
#include "window_set.h"

namespace handbook {

int runHandbook(int argc, char **argv)
{
    disableWebSandboxIfRoot();
    PageViewer::registerSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    HandbookApplication app(argc, argv);
    // Only the main window's closing ends the program, even while the help window is open.
    app.setQuitOnLastWindowClosed(false);

    Form1 = new TForm1;
    Logo = new TLogo;
    Form3 = new TForm3;
    QObject::connect(Form1, &TForm1::closed, &app, &QCoreApplication::quit);

    Form1->show();
    const int status = app.exec();

    delete Form3;
    delete Logo;
    delete Form1;
    Form3 = nullptr;
    Logo = nullptr;
    Form1 = nullptr;
    return status;
}

} // namespace handbook
