#pragma once

// A test main for tests that need the program's own application object: the web engine's
// sandbox rule, the viewer's schemes and the error handler are set up as at start-up.

#include "application.h"
#include "page_viewer.h"
#include "sandbox.h"

#include <QTest>

#define HANDBOOK_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        handbook::disableWebSandboxIfRoot();                                                       \
        handbook::PageViewer::registerSchemes();                                                   \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        handbook::HandbookApplication app(argc, argv);                                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
