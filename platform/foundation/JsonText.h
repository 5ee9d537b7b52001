#pragma once

#include <QByteArray>
#include <QString>

namespace fnd::json {

// Appends `text` as a JSON string (UTF-8; quote, backslash and control characters escaped), for
// answers and files written straight as text instead of through a document of JSON objects.
void appendString(QByteArray& out, const QString& text);

} // namespace fnd::json
