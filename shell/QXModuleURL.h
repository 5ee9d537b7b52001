#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <utility>
#include <vector>

// Reading and writing the text of module URLs:
//     <scheme>:/<component>[/<component>...][?<component>_<name>=<value>[&...]]
// Keys and values are percent-escaped. Pure functions of the text; the module applies them.
namespace QXModuleURL {

// The path components after the leading "/" (empty ones skipped); none for a URL without a
// path.
QStringList pathComponents(const QUrl& url);

// The query's "&"-separated pieces that split at "=" into exactly two parts, unescaped; a later
// key replaces an earlier one. Pieces whose escapes are malformed are left out with the others.
QMap<QString, QString> parameters(const QUrl& url);

// For each distinct component, every entry whose key begins with the component's name, keyed
// by the rest of the key after one separator character ("chat_interlocutors" → "interlocutors"
// for "chat"; "chatX" → ""). A key that is the component's name alone carries no parameter.
QHash<QString, QVariantMap> routedParameters(const QStringList& components, const QMap<QString, QString>& parameters);

// The name under which an unescaped key reaches the screen of a component, as routedParameters
// delivers it; a null string when the key is not the component's.
QString routedName(const QString& component, const QString& key);

// The URL without every query piece that would reach a screen of its path under one of the
// names given (compared without regard to case), whatever separator or escapes spell it; the
// other pieces stay as written.
QUrl withoutRoutedParameters(const QUrl& url, const QStringList& names);

// One screen of a stack: its path component and its parameters.
using Screen = std::pair<QString, QVariantMap>;
// "<scheme>:/<path>" or "<scheme>:/<path>?<pairs>"; "<scheme>:/" for no screens.
QString urlText(const QString& scheme, const std::vector<Screen>& screens);

} // namespace QXModuleURL
