#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>
#include "core/store/Cipher.h"

// Core tests run without a window system; the locale is fixed to Italian.
int main(int argc, char** argv)
{
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    // Password hashes at full strength take a second each in a debug build.
    clb::store::cipher::setHashIterations(1000);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
