#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <optional>

namespace ui {

// Reads a property list in its XML form: <plist> around one value of <dict> (of <key> and a
// value), <array>, <string>, <integer>, <real>, <true/>, <false/>, <date> and <data>. Parsed
// without loading DTDs or the network; a document that declares anything in a document type
// or refers to an entity is refused, so nothing outside the text can grow or feed it.
// Nothing (and `error` set) for anything else.
std::optional<QVariant> readSettingsPropertyList(QByteArrayView xml, QString* error = nullptr);

} // namespace ui
