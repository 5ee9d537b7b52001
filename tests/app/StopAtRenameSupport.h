#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace app_test {

// The environment of a process under test that is to stop at its first rename onto a file named
// `onto` (tests/stopatrename, preloaded): killed there, or held (`hold`) until SIGCONT.
inline void stopAtRename(QProcessEnvironment& environment, const QString& onto, bool hold)
{
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QX_STOP_AT_RENAME));
    environment.insert(QStringLiteral("QX_STOP_AT_RENAME_ONTO"), onto);
    environment.insert(QStringLiteral("QX_STOP_AT_RENAME_SIGNAL"), hold ? QStringLiteral("STOP") : QStringLiteral("KILL"));
    // A sanitized build's runtime refuses to start unless it comes first among the libraries; the
    // preloaded one comes before it, and needs none of it.
    const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (sanitizer.isEmpty() ? QString() : sanitizer + QLatin1Char(':'))
                           + QStringLiteral("verify_asan_link_order=0"));
}

} // namespace app_test
