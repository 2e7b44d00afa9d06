// Builds the empty template archive from its SQL script: make_template in.sql out.clb
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_template script.sql output.clb\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString script = QString::fromUtf8(in.readAll());
    // Any old output is deleted first so the archive is built from scratch rather than added to.
    QFile::remove(QString::fromLocal8Bit(argv[2]));
    int rc = 0;
    {
        // The named connection lives in its own block so db and q are destroyed before
        // removeDatabase releases the name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tpl"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[2]));
        if (!db.open()) {
            std::fprintf(stderr, "cannot create %s\n", argv[2]);
            return 1;
        }
        QSqlQuery q(db);
        // page_size is set before any table exists, while SQLite can still apply it.
        q.exec(QStringLiteral("PRAGMA page_size=4096"));
        q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        // Statements end with ';' at the end of a line; '--' lines are comments.
        QString stmt;
        // Lines are gathered until one ends in ';' and then run as one statement. Blank lines and
        // trimmed lines starting with -- are dropped; all other lines are kept untrimmed.
        for (const QString& raw : script.split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.startsWith(QLatin1String("--")) || line.isEmpty())
                continue;
            stmt += raw + QLatin1Char('\n');
            if (line.endsWith(QLatin1Char(';'))) {
                if (!q.exec(stmt)) {
                    std::fprintf(stderr, "error: %s\nin: %s\n", qPrintable(q.lastError().text()), qPrintable(stmt));
                    rc = 1;
                    break;
                }
                stmt.clear();
            }
        }
        // VACUUM runs only after a complete build and compacts the file.
        if (rc == 0)
            q.exec(QStringLiteral("VACUUM"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tpl"));
    // On any statement error the half-built file is deleted and 1 is returned.
    if (rc != 0)
        QFile::remove(QString::fromLocal8Bit(argv[2]));
    return rc;
}
