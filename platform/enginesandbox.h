#pragma once

#include <QString>

// Whether Chromium's sandbox can run for this process. It needs an ordinary
// user (Chromium refuses it to root) and a kernel that lets such a user
// create user, pid and network namespaces: without them the engine would not
// start at all.
namespace EngineSandbox {

// Empty when the sandbox can run; else why not, in a few words for the log.
QString whyUnavailable();

} // namespace EngineSandbox
