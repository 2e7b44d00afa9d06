#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include "core/store/AppPaths.h"
#include "core/store/Clock.h"
#include "core/store/TDM.h"

namespace clb::test {

// A temporary program folder with its Archivi/ subfolder, removed afterwards.
class TestHome {
public:
    TestHome();
    QString path() const { return dir_.path(); }
    clb::store::AppPaths paths() const { return clb::store::AppPaths(dir_.path()); }
    QString archiveDir() const { return dir_.path() + QStringLiteral("/Archivi"); }
    void writeFile(const QString& name, const QByteArray& content) const;
    void writeSettings(const QByteArray& ini) const { writeFile(QStringLiteral("settings.ini"), ini); }
    // A new archive written from the template into Archivi/<name>.clb.
    QString newArchive(const QString& name = QStringLiteral("Test")) const;

private:
    QTemporaryDir dir_;
};

// The data services on a fresh, opened archive, with a fixed clock.
struct OpenArchive {
    explicit OpenArchive(const QDateTime& now = QDateTime(QDate(2026, 5, 15), QTime(10, 30)),
                         const QByteArray& settingsIni = QByteArray());
    TestHome home;
    std::shared_ptr<clb::store::FixedClock> clock;
    std::unique_ptr<clb::store::TDM> dm;
    QString archive;
    clb::store::Database& db() { return dm->ConnessioneDB(); }
};

} // namespace clb::test
