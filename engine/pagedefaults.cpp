/*
 * Builds the script that refuses security-key and passkey requests in the page; its name is what a
 * profile's script collection knows it by.
 */
#include "pagedefaults.h"

namespace PageDefaults {

const char *const scriptName = "tradory-page-defaults";

namespace {

// Other credential requests (passwords, federated sign-in) keep the engine's
// own answers, which come at once.
const char source[] = R"((function () {
  'use strict';
  if (typeof CredentialsContainer === 'undefined') return;
  var proto = CredentialsContainer.prototype;
  var Refusal = DOMException;
  function refusingPublicKey(original) {
    return function (options) {
      if (options && options.publicKey)
        return Promise.reject(new Refusal('The operation either timed out or was not allowed.', 'NotAllowedError'));
      return original.apply(this, arguments);
    };
  }
  proto.create = refusingPublicKey(proto.create);
  proto.get = refusingPublicKey(proto.get);
})();
)";

} // namespace

QWebEngineScript script()
{
    QWebEngineScript script;
    script.setName(QLatin1String(scriptName));
    // Injected at document creation, so the page's own scripts only ever reach the wrapped create
    // and get.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // The page's own world: an isolated world's prototypes are not the ones page code calls.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(QString::fromLatin1(source));
    return script;
}

} // namespace PageDefaults
