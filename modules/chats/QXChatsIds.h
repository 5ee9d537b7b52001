#pragma once

#include <QString>

#include <cstdint>

// The 64-bit ids of the wire protocol (message, conversation, conference) as they are kept and
// handed between the parts of the system: the unsigned decimal text of the number.

// "18446744073709551615" for the largest id; never a sign.
QString qxChatsIdText(std::uint64_t id);
// The C library's unsigned conversion with base 0, so "0x10" reads 16 and "010" reads 8
// (leading white space and one "+" are allowed, the number ends where the digits end). A text
// that holds no number, a negative one, or one beyond 64 bits gives 0: no other id is made up.
std::uint64_t qxChatsIdValue(const QString& text);
