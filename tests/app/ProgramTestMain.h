#pragma once

#include "StartUp.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

// A window test's main() that creates the application as the program's own main() does: the
// start-up steps before the application object (on X: no OpenGL integration) are those users run,
// so a test under a real X server sees the process the operator gets.
#define TARSEL_PROGRAM_TEST_MAIN(TestObject)                                                       \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        StartUp::beforeApplication();                                                              \
        StartUp::avoidUnusedOpenGl(argc, argv);                                                    \
        QApplication app(argc, argv);                                                              \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
