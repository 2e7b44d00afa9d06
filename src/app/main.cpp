#include <csignal>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>
#include "ui/kit/AppContext.h"
#include "ui/kit/ErrorHandler.h"
#include "ui/kit/Files.h"
#include "ui/kit/PromptService.h"
#include "ui/shell/TFMain.h"
#include <QDir>
#include "core/store/AppPaths.h"
#include "core/store/PrivateFiles.h"
#include "core/store/TDM.h"

int main(int argc, char** argv)
{
    // A file size limit is a full disk to us: the write fails and says so.
    std::signal(SIGXFSZ, SIG_IGN);
    clb::ui::kit::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Contalibro"));
    QApplication::setApplicationVersion(clb::store::TDM::GetVersion());

    // Italian whatever the machine's locale, Qt's own texts included.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFile style(QStringLiteral(":/style/contalibro.qss"));
    if (style.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromUtf8(style.readAll()));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/contalibro.png")));

    const clb::store::AppPaths paths = clb::store::AppPaths::resolve(app.arguments(), QCoreApplication::applicationDirPath());
    clb::store::TDM dm(paths);
    // A fresh program folder has no "Archivi" yet; without it no archive could
    // be created. A folder named in settings.ini is the user's and is left alone.
    if (dm.settings().archivePath.trimmed().isEmpty())
        clb::store::makePrivateDir(dm.archiveDir());
    clb::ui::kit::DialogPromptService prompt;
    app.setPromptService(&prompt);
    clb::ui::kit::AppContext ctx{dm, prompt};
    ctx.files.keepIn(paths.stateFile());

    clb::ui::shell::TFMain w(ctx);
    w.setStartArchive(clb::store::AppPaths::archiveArgument(app.arguments()));
    w.showMaximized();
    return app.exec();
}
