#include <QApplication>
#include <QMainWindow>
#include "store/AppPaths.h"
#include "store/TDM.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Contalibro"));
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    const clb::AppPaths paths = clb::AppPaths::resolve(app.arguments(), QCoreApplication::applicationDirPath());
    clb::TDM dm(paths);
    QMainWindow w;
    w.setObjectName(QStringLiteral("FMain"));
    w.setWindowTitle(QStringLiteral("Contalibro - Vers. [%1]").arg(clb::TDM::GetVersion()));
    w.showMaximized();
    return app.exec();
}
