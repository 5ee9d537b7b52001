#pragma once

#include <QByteArray>

#include <optional>

namespace fnd {

enum class Base64Alphabet {
    Standard, // "+" and "/"
    UrlSafe,  // "-" and "_"
};

// Encodes with "=" padding unless `padded` is false.
QByteArray base64Encode(const QByteArray& data, Base64Alphabet alphabet = Base64Alphabet::Standard,
                        bool padded = true);

// Decodes text of the given alphabet, with or without "=" padding. Anything else — a character
// outside the alphabet (line breaks and blanks included), misplaced padding, a length no
// encoder makes — gives no value.
std::optional<QByteArray> base64Decode(const QByteArray& text,
                                       Base64Alphabet alphabet = Base64Alphabet::Standard);

} // namespace fnd
