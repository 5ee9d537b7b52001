/*
 * Converts loosely typed values to numbers in two ways. qxNumberWithObject is lenient: it reads
 * the leading digits of a text and clamps what is too large. qxnumber::read is strict: it takes a
 * text only when the whole of it is a number, and records whether it was signed, unsigned or real,
 * so that the caller can check the range for its own type without having lost digits.
 */
#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"

#include <QRegularExpression>
#include <QString>

#include <limits>

namespace {

// Skips white space, takes one optional sign, then reads digits up to the first other character: "
// -42abc" gives -42, "12.7" gives 12 and "abc" gives 0.
qint64 longLongValue(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulated as a negative number, whose range holds the smallest value.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            break;
        const int digit = c - u'0';
        // Tests value * 10 - digit against the lower limit without computing it, since signed
        // overflow is undefined. Division truncates towards zero, so the bound is exact: with
        // value -922337203685477580 the digit 8 is accepted and gives the smallest qint64, while 9
        // is an overflow.
        if (value < (lowest + digit) / 10) {
            overflow = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (overflow)
        return negative ? lowest : std::numeric_limits<qint64>::max();
    if (negative)
        return value;
    // The text "9223372036854775808" without a minus ends on the lowest value, which has no
    // positive counterpart, so it is clamped to the maximum.
    return value == lowest ? std::numeric_limits<qint64>::max() : -value;
}

} // namespace

QVariant qxNumberWithObject(const QVariant& object)
{
    switch (object.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Numbers and Booleans keep their own type; only texts become a qint64.
        return object;
    case QMetaType::QString:
        return QVariant(longLongValue(object.toString()));
    default:
        return {};
    }
}

std::optional<qint64> qxWholeNumber(double number)
{
    // -2^63 is a qint64; 2^63 is the first double above the range. NaN fails both tests.
    if (!(number >= -0x1p63 && number < 0x1p63))
        return std::nullopt;
    const qint64 whole = qint64(number);
    // The cast drops the fraction, so converting back exposes it: 2.5 becomes 2, which differs,
    // and gives none.
    if (double(whole) != number)
        return std::nullopt;
    return whole;
}

std::optional<qxnumber::Read> qxnumber::read(const QVariant& value)
{
    Read read;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        read.kind = Read::Kind::Signed;
        read.signedValue = value.toLongLong();
        return read;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        read.kind = Read::Kind::Unsigned;
        read.unsignedValue = value.toULongLong();
        return read;
    case QMetaType::Double:
    case QMetaType::Float:
        read.kind = Read::Kind::Real;
        read.realValue = value.toDouble();
        return read;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // The order of attempts keeps integers exact: signed first, then unsigned, and a double
        // only when both fail. "9223372036854775808" is therefore Unsigned with every digit kept,
        // and "12abc" fails all three.
        read.signedValue = text.toLongLong(&ok);
        if (ok) {
            read.kind = Read::Kind::Signed;
            return read;
        }
        read.unsignedValue = text.toULongLong(&ok);
        if (ok) {
            read.kind = Read::Kind::Unsigned;
            return read;
        }
        // Reads "nan" and "inf" too: what they become is judged by the caller's type.
        read.realValue = text.toDouble(&ok);
        if (ok) {
            read.kind = Read::Kind::Real;
            // Matches plain decimals with an optional fraction. Exponent forms such as "1e30" do
            // not match and leave the flag false; the caller's range test judges them.
            static const QRegularExpression decimal(QStringLiteral("^([+-]?\\d+)(\\.\\d*)?$"));
            if (const QRegularExpressionMatch match = decimal.match(text); match.hasMatch()) {
                const QString whole = match.captured(1);
                bool fits = false;
                whole.toLongLong(&fits);
                if (!fits)
                    whole.toULongLong(&fits);
                // "-9223372036854775809" fits neither integer type and rounds as a double to
                // exactly -2^63, which would pass a qint64 range test; the flag lets the caller
                // refuse it.
                read.wholePartBeyond64Bits = !fits;
            }
            return read;
        }
        return std::nullopt;
    }
    // Booleans end here too, unlike in qxNumberWithObject, which returns them as they are.
    default:
        return std::nullopt;
    }
}
