#pragma once

// A test main for tests that need the program's own application object: the web engine's
// sandbox rule, the viewer's schemes and the error handler are set up as at start-up.

#include "app/application.h"
#include "viewer/page_viewer.h"

#include <QDir>
#include <QTest>

#define HANDBOOK_TEST_MAIN(TestObject)                                                                       \
    int main(int argc, char **argv)                                                                          \
    {                                                                                                        \
        /* No test sees the machine's printers, also when run by hand: a scheduler where none is. */         \
        if (!qEnvironmentVariableIsSet("CUPS_SERVER"))                                                       \
            qputenv("CUPS_SERVER",                                                                           \
                QDir::temp().filePath(QStringLiteral("handbook-no-printers/cups.sock")).toLocal8Bit());      \
        handbook::PageViewer::prepareProcess();                                                              \
        handbook::HandbookApplication app(argc, argv);                                                       \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
