/*
 * Builds the two update-check addresses from a base address and decides whether a reply names a
 * newer version, reading each version as the whole number its digits form once the dots are
 * removed.
 */
#include "core/store/UpdateVersion.h"

namespace clb::store::update {

namespace {

bool wholeNumber(const QString& digits, qulonglong& out)
{
    if (digits.isEmpty())
        return false;
    for (QChar c : digits) {
        // Only ASCII digits pass, so a sign, space or letter fails here; toULongLong still fails
        // on overflow.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    out = digits.toULongLong(&ok);
    return ok;
}

QString join(const QString& base, const QString& path)
{
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b + path;
}

} // namespace

QString versionDigits(const QString& version)
{
    QString d = version;
    d.remove(QLatin1Char('.'));
    return d;
}

bool isNewer(const QString& reply, const QString& ownVersion)
{
    qulonglong theirs = 0, ours = 0;
    if (!wholeNumber(versionDigits(reply.trimmed()), theirs) || !wholeNumber(versionDigits(ownVersion), ours))
        return false;
    return ours < theirs;
}

QString latestVersionUrl(const QString& base, const QString& ownVersion)
{
    return join(base, QStringLiteral("/swupdate/lastvers.php?app_version=") + versionDigits(ownVersion));
}

QString downloadUrl(const QString& base, const QString& ownVersion)
{
    return join(base, QStringLiteral("/swupdate/urlupdate.php?app_version=") + versionDigits(ownVersion));
}

} // namespace clb::store::update
