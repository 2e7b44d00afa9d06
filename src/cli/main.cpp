#include <csignal>
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLocale>
#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>
#include "cli/Cli.h"
#include "core/store/TDM.h"

namespace {

// The password of a protected archive: the environment, else one line of
// standard input (typed without echo when it is a terminal). Never an argument,
// which other users of the machine could read.
std::optional<QString> readPassword()
{
    const QByteArray env = qgetenv("CONTALIBRO_PASSWORD");
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
        if (tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    QFile in;
    std::optional<QString> line;
    if (in.open(stdin, QIODevice::ReadOnly)) {
        const QByteArray l = in.readLine();
        if (!l.isEmpty()) {
            QString s = QString::fromUtf8(l);
            while (s.endsWith(QLatin1Char('\n')) || s.endsWith(QLatin1Char('\r')))
                s.chop(1);
            line = s;
        }
    }
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    return line;
}

// "--format pdf" or "--format=pdf" anywhere on the command line.
bool wantsPdf(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if ((a == "--format" && i + 1 < argc && QByteArray(argv[i + 1]).toLower() == "pdf") || a.toLower() == "--format=pdf")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // A file size limit is a full disk to us: the write fails and says so,
    // instead of the signal ending the tool.
    std::signal(SIGXFSZ, SIG_IGN);
    // Writing a PDF needs fonts, hence a GUI application, but never a screen:
    // the tool runs from cron and over ssh, so it draws offscreen unless told
    // otherwise.
    // declared first so it outlives the application, which may keep files in it
    std::unique_ptr<QTemporaryDir> runtimeDir;
    std::unique_ptr<QCoreApplication> owner;
    if (wantsPdf(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // cron and ssh sessions have no runtime folder, and the platform warns
        // on standard error without one: a private one of our own, removed at the end
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            runtimeDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/contalibro-cli-XXXXXX"));
            if (runtimeDir->isValid()) {
                QFile::setPermissions(runtimeDir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir->path()));
            }
        }
        owner = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        owner = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *owner;
    QCoreApplication::setApplicationName(QStringLiteral("contalibro-cli"));
    QCoreApplication::setApplicationVersion(clb::store::TDM::GetVersion());
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    clb::cli::Io io;
    io.out = [](const QByteArray& bytes) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fflush(stdout);
    };
    io.err = [](const QString& text) {
        const QByteArray b = (text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n')).toUtf8();
        std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    };
    io.password = readPassword;
    io.executableDir = QCoreApplication::applicationDirPath();
    return clb::cli::run(app.arguments().mid(1), io);
}
