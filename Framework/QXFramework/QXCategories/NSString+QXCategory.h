#pragma once

#include <QString>

#include <cstdint>

// Escaping, digests and number parsing of texts, as every web client, cache and model of the
// system uses them.

// Percent escaping of a query or form value: UTF-8 bytes as %XX for everything but letters,
// digits and "-._~!$'()*" (so "&+,/:;=?@#<>\"", space, tab and line feed are always escaped).
QString qxStringByAddingPercentEscapes(const QString& text);
// The inverse: every %XX decoded as UTF-8, the escapes of the form-value table in either case.
// A null QString when an escape is malformed or the bytes are not UTF-8.
QString qxStringByReplacingPercentEscapes(const QString& text);

// "&" first, then the double quote, "<" and ">" as entities; the unescaping undoes "&amp;" last.
QString qxStringByHTMLEscaping(const QString& text);
QString qxStringByHTMLUnescaping(const QString& text);

// Whether the text is exactly the decimal form of a 32-bit signed integer ("12", "-3"; not
// "012", "+5", " 7", "1.0" or "").
bool isInteger(const QString& text);
// The unsigned decimal number at the start of the text (white space and a "+" skipped first);
// 0 when the text is empty, negative or begins with no number. Values beyond 64 bits give the
// largest value.
std::uint64_t unsignedLongLongValue(const QString& text);
// The signed decimal number at the start of the text (white space and one sign skipped first),
// as a text's intValue reads it: 0 when it begins with no number, clamped to 32 bits.
int intValue(const QString& text);
// The whole text (white space around it ignored) as a number in the automatic base: "0x…"
// hexadecimal, a leading 0 octal, else decimal; 0 when it is none.
std::uint64_t unsignedLongLongValueWithAutomaticBase(const QString& text);

// MD5 of the UTF-8 bytes (up to a NUL) as 32 upper-case hexadecimal digits, "" for a null text.
// Digests are remembered for the process: cache file names are asked for again and again.
QString md5(const QString& text);
// SHA-256 of the UTF-8 bytes as 64 upper-case hexadecimal digits, "" for a null text.
QString sha256(const QString& text);
