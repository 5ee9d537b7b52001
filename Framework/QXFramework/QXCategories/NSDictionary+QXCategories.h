#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

// Look-ups into event dictionaries and header tables whose shape comes from outside.

// The value reached by splitting the path at "." and looking each part up in the dictionary the
// part before found; invalid as soon as a part is missing or leads through something that is
// not a dictionary. A path without "." is a plain look-up.
QVariant objectForKeysPath(const QVariantMap& dictionary, const QString& keysPath);

// The value of the first key (in key order) equal to the key without regard to case; invalid
// when there is none.
QVariant objectForInsensitiveKey(const QVariantMap& dictionary, const QString& key);

// Placeholders "${key.path}" replaced by the event's values at those paths (objectForKeysPath),
// left to right; a placeholder whose path leads nowhere stays as it is, and a "${" without a
// closing "}" leaves the rest of the text unchanged. Inserted values are not scanned again.
QString qxStringByExpandingPlaceholders(const QString& text, const QVariantMap& event);
