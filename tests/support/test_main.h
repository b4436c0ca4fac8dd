#pragma once

// A test main for tests that need the program's own application object: the web engine's
// sandbox rule, the viewer's schemes and the error handler are set up as at start-up.

#include "app/application.h"
#include "viewer/page_viewer.h"

#include <QTest>

#define HANDBOOK_TEST_MAIN(TestObject)                                                                       \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        handbook::PageViewer::prepareProcess();                                                              \
        handbook::HandbookApplication app(argc, argv);                                                       \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
