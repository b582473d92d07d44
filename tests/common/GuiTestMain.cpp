// Test entry of every GUI test program: the test's own environment, then a QApplication on the
// offscreen platform unless the caller chose another. gtest's listing of the tests at build time
// runs in the caller's environment, whatever platform it names: it needs no QApplication.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "TestEnvironment.h"

int main(int argc, char** argv)
{
    vyn::test::UseOwnEnvironment();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
