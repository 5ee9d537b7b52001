#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QXUtils {
public:
    // The user-defaults key of the master-id service's base address (an http or https URL of
    // an internal host); without it no look-up is made.
    inline static const QString kQXMasterIdServiceBaseKey = QStringLiteral("QXMasterIdServiceBase");

    // A new universally unique identifier: 36 characters, upper-case hexadecimal digits in
    // groups of 8, 4, 4, 4 and 12 joined by "-".
    static QString uniqueUID();

    // The service base a user-defaults key names, trimmed and without trailing "/"; empty when
    // it is unset or no http or https URL, so callers fall back to their built-in choice.
    static QString httpBaseForUserDefaultsKey(const QString& key);

    // The master id of an account's login alias: the text between the first "<masterID>" and
    // the first "</masterID>" after it in the answer of "<base>/masterID/<alias>" (the alias
    // percent-encoded as one path segment). None when no base is set, the load fails or is
    // not answered with 2xx, or a tag is missing. Blocks the calling thread for the load:
    // callers that must not block run it away from the main thread.
    static std::optional<QString> masterId(const QString& alias);
    // The master id in an answer of the service (UTF-8 text), as above.
    static std::optional<QString> masterIdFromAnswer(const QByteArray& answer);
};
