#pragma once
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace clb::test {

// Runs a block with the process's local time zone set to `zone` (a TZ name
// such as "Europe/Rome"), and puts the previous one back afterwards.
class LocalZone {
public:
    explicit LocalZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    bool had_;
    QByteArray old_;
};

} // namespace clb::test
