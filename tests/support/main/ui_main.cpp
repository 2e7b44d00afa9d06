#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>
#include "core/store/Cipher.h"

// Window tests run on the offscreen platform with the Italian locale.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // Password hashes at full strength take a second each in a debug build.
    clb::store::cipher::setHashIterations(1000);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
