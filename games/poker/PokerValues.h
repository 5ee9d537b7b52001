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

// The most chips any amount from the server counts for. Twice it (the big blind) still fits a
// signed 32-bit decimal, the form a raise is sent in, and a double holds it exactly, so no sum,
// conversion or move built from an amount can overflow.
inline constexpr qint64 kMaxAmount = 1'000'000'000;
// An amount of chips: the integer value held within 0 and kMaxAmount.
qint64 amountValue(const QJsonValue& value);
// An amount kept as text: the held amount written out; empty when absent.
QString amountText(const QJsonValue& value);

} // namespace PokerValues
