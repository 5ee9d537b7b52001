#pragma once

#include <QString>
#include <QVariantMap>

namespace fnd {

// A failure as a value: a string domain, an integer code and a (Polish, user-facing)
// description. Layers hand these to delegates; nothing throws across a layer.
struct Error {
    QString domain;
    int code = 0;
    QString description;
    QVariantMap userInfo;

    Error() = default;
    Error(QString domain, int code, QString description = {}, QVariantMap userInfo = {})
        : domain(std::move(domain)), code(code), description(std::move(description)),
          userInfo(std::move(userInfo)) {}

    bool operator==(const Error& other) const { return domain == other.domain && code == other.code; }
    QString debugDescription() const;
};

} // namespace fnd
