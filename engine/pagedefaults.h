#pragma once

#include <QWebEngineScript>

// What the engine does not answer for a page, answered in the page: a
// request for a security key or passkey (WebAuthn) is refused at once, as
// when its user cancels, instead of waiting for a device dialog that never
// comes. Injected into every frame before the page's own scripts.
namespace PageDefaults {

extern const char *const scriptName; // "tradory-page-defaults"

QWebEngineScript script();

} // namespace PageDefaults
