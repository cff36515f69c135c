/*
 * Maps Chromium network error names to their numeric codes and sorts codes into kinds. codeForName
 * accepts a name with or without its "net::" prefix and looks it up in one static table, falling
 * back to a default code; kindOf needs no table and judges a code by its numeric range and a few
 * single values.
 */
#include "neterror.h"

#include <QHash>

namespace NetError {

namespace {

const QHash<QString, int> &codes()
{
    // Built on the first call and shared by every later lookup; a name missing from it is not an
    // error, since codeForName then picks a fallback.
    static const QHash<QString, int> table = {
        {QStringLiteral("ERR_FAILED"), -2},
        {QStringLiteral("ERR_ABORTED"), -3},
        {QStringLiteral("ERR_INVALID_ARGUMENT"), -4},
        {QStringLiteral("ERR_FILE_NOT_FOUND"), -6},
        {QStringLiteral("ERR_TIMED_OUT"), -7},
        {QStringLiteral("ERR_ACCESS_DENIED"), -10},
        {QStringLiteral("ERR_BLOCKED_BY_CLIENT"), -20},
        {QStringLiteral("ERR_BLOCKED_BY_RESPONSE"), -27},
        {QStringLiteral("ERR_CONNECTION_CLOSED"), -100},
        {QStringLiteral("ERR_CONNECTION_RESET"), -101},
        {QStringLiteral("ERR_CONNECTION_REFUSED"), -102},
        {QStringLiteral("ERR_CONNECTION_ABORTED"), -103},
        {QStringLiteral("ERR_CONNECTION_FAILED"), -104},
        {QStringLiteral("ERR_NAME_NOT_RESOLVED"), -105},
        {QStringLiteral("ERR_INTERNET_DISCONNECTED"), -106},
        {QStringLiteral("ERR_SSL_PROTOCOL_ERROR"), -107},
        {QStringLiteral("ERR_ADDRESS_INVALID"), -108},
        {QStringLiteral("ERR_ADDRESS_UNREACHABLE"), -109},
        {QStringLiteral("ERR_CONNECTION_TIMED_OUT"), -118},
        {QStringLiteral("ERR_NAME_RESOLUTION_FAILED"), -137},
        {QStringLiteral("ERR_NETWORK_CHANGED"), -21},
        {QStringLiteral("ERR_PROXY_CONNECTION_FAILED"), -130},
        {QStringLiteral("ERR_CERT_COMMON_NAME_INVALID"), -200},
        {QStringLiteral("ERR_CERT_DATE_INVALID"), -201},
        {QStringLiteral("ERR_CERT_AUTHORITY_INVALID"), -202},
        {QStringLiteral("ERR_CERT_CONTAINS_ERRORS"), -203},
        {QStringLiteral("ERR_CERT_REVOKED"), -206},
        {QStringLiteral("ERR_CERT_INVALID"), -207},
        {QStringLiteral("ERR_CERT_WEAK_SIGNATURE_ALGORITHM"), -208},
        {QStringLiteral("ERR_CERT_WEAK_KEY"), -211},
        {QStringLiteral("ERR_CERT_VALIDITY_TOO_LONG"), -213},
        {QStringLiteral("ERR_CERTIFICATE_TRANSPARENCY_REQUIRED"), -214},
        {QStringLiteral("ERR_SSL_OBSOLETE_VERSION"), -218},
        {QStringLiteral("ERR_INVALID_URL"), -300},
        {QStringLiteral("ERR_DISALLOWED_URL_SCHEME"), -301},
        {QStringLiteral("ERR_UNKNOWN_URL_SCHEME"), -302},
        {QStringLiteral("ERR_TOO_MANY_REDIRECTS"), -310},
        {QStringLiteral("ERR_UNSAFE_REDIRECT"), -311},
        {QStringLiteral("ERR_UNSAFE_PORT"), -312},
        {QStringLiteral("ERR_INVALID_RESPONSE"), -320},
        {QStringLiteral("ERR_EMPTY_RESPONSE"), -324},
        {QStringLiteral("ERR_RESPONSE_HEADERS_TRUNCATED"), -357},
    };
    return table;
}

} // namespace

int codeForName(const QString &name)
{
    QString bare = name.trimmed();
    // Surrounding whitespace and the prefix are dropped: " net::ERR_TIMED_OUT " becomes
    // "ERR_TIMED_OUT" and gives -7.
    if (bare.startsWith(QLatin1String("net::")))
        bare = bare.mid(5);
    // Unlisted certificate names stay certificate errors: "ERR_CERT_FOO" gives CertInvalid rather
    // than Failed; any other unlisted name, empty included, gives Failed.
    if (bare.startsWith(QLatin1String("ERR_CERT")))
        return codes().value(bare, CertInvalid);
    return codes().value(bare, Failed);
}

Kind kindOf(int code)
{
    // Chromium numbers its errors in ranges: -100s connection, -200s
    // certificate, -800s name resolution.
    if (code <= -200 && code > -300)
        return Kind::Certificate;
    // Checked after the certificate range, so any code from -200 to -299 is a certificate error.
    if (code == RendererOutOfMemory)
        return Kind::Memory;
    // Traced: -105 (ERR_NAME_NOT_RESOLVED) is in the connection range and is Network; -300
    // (ERR_INVALID_URL) matches nothing and is Page.
    const bool connection = code <= -100 && code > -200;
    const bool nameResolution = code <= -800 && code > -900;
    // ERR_TIMED_OUT and ERR_NETWORK_CHANGED lie outside every range but still count as network
    // errors.
    const bool timedOut = code == -7;
    const bool networkChanged = code == -21;
    return connection || nameResolution || timedOut || networkChanged ? Kind::Network : Kind::Page;
}

} // namespace NetError
