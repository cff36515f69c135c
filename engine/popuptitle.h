#pragma once

#include <QString>

class QUrl;

// The title of a popup's window. A popup has no address bar, so a page
// could dress one up as anybody's sign-in; its title bar shows where it
// comes from (the host, in the ASCII form that look-alike letters cannot
// fake) before the page's own title, as browsers' app windows do.
namespace PopupTitle {

// At most this many characters of an address without a host.
constexpr int maxAddressChars = 60;

QString compose(const QUrl &url, const QString &pageTitle);
// Text without control or formatting characters: no C0 or C1 controls, no
// bidirectional overrides or isolates, no zero-width characters.
QString withoutControls(const QString &text);

} // namespace PopupTitle
