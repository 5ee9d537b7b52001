#pragma once

#include <QLoggingCategory>

// Logging goes to the console and the system log through Qt's categories. Secrets
// (passwords, tokens, cookies, authorisation headers) are never logged: pass them through
// fnd::redacted() if a message must mention one.
Q_DECLARE_LOGGING_CATEGORY(lcQX)
Q_DECLARE_LOGGING_CATEGORY(lcQXNet)
Q_DECLARE_LOGGING_CATEGORY(lcQXStore)
Q_DECLARE_LOGGING_CATEGORY(lcQXUI)

namespace fnd {

// Installs the console and system-log sinks (the application does this once at start).
void installLogSinks();

// "<redacted n bytes>" — for debug descriptions that must show a secret was present.
QString redacted(const QString& secret);

} // namespace fnd
