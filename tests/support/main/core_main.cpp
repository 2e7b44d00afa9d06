#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

// Core tests run without a window system; the locale is fixed to Italian.
int main(int argc, char** argv)
{
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
