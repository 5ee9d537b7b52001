#pragma once

#include <QJsonValue>
#include <QString>

// How the poker screen reads the server's numbers and texts: a number may come as text ("54")
// or as a JSON number; a member of any other type counts as absent.
namespace PokerValues {

// The leading integer of a text, or the whole part of a number; 0 when absent.
qint64 integerValue(const QJsonValue& value);
// A text as it came, a number written as an integer; empty when absent.
QString textValue(const QJsonValue& value);
// Whether the value is one the two readers above accept.
bool isPresent(const QJsonValue& value);

} // namespace PokerValues
