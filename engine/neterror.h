#pragma once

#include <QString>

// Chromium's network error codes, by the names its error page shows.
namespace NetError {

constexpr int Failed = -2;             // ERR_FAILED
constexpr int Aborted = -3;            // ERR_ABORTED
constexpr int CertInvalid = -207;      // ERR_CERT_INVALID
constexpr int UnknownUrlScheme = -302; // ERR_UNKNOWN_URL_SCHEME
// Not Chromium's: the page's renderer process died, or was ended for using
// more memory than a renderer may.
constexpr int RendererGone = -1000;
constexpr int RendererOutOfMemory = -1001;

// "ERR_CONNECTION_REFUSED" -> -102; an unknown certificate error gives
// CertInvalid, any other unknown name Failed.
int codeForName(const QString &name);

// What a failure tells the user: the network could not be reached, the
// site's certificate is not trusted, the page used too much memory, or the
// page could not be shown for some other reason (its renderer died, the
// response was broken).
enum class Kind { Network, Certificate, Memory, Page };
Kind kindOf(int code);

} // namespace NetError
