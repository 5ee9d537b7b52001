#pragma once

#include <QString>
#include <QVariantMap>

// Small builders of XMLDataWriter's dictionary convention, shared by the signalling documents.
namespace zuva {

// An element with the attribute `attribute` = `value`.
inline QVariantMap attributed(const QString& attribute, const QString& value)
{
    return {{QStringLiteral("valueKey"), attribute}, {QStringLiteral("value"), value}};
}

// An element whose content is a CDATA section holding `text`.
inline QVariantMap cdata(const QString& text)
{
    return {{QStringLiteral("cdata"), text}};
}

// The "auth" element: the method "oauth" and the authorisation data.
inline QVariantMap auth(const QString& authData)
{
    return {{QStringLiteral("method"), attributed(QStringLiteral("value"), QStringLiteral("oauth"))},
            {QStringLiteral("auth-data"), cdata(authData)}};
}

} // namespace zuva
