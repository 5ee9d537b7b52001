// The login exchange: welcome, CliLogin with the hashed password, and the verdict.
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "platform/foundation/Log.h"
#include "protocol/QXNetwork.h"
#include "protocol/wire/WireCodec.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cctype>
#include <type_traits>
#include <climits>
#include <cstring>

namespace {

// The leading decimal value of a text as a C reader takes it (blanks, a sign, then digits),
// clamped to 32 bits; 0 when there are no digits.
template <class Text>
qint32 leadingSignedDecimal(const Text& text)
{
    const auto at = [&](qsizetype k) -> char16_t {
        if constexpr (std::is_same_v<Text, QStringView>)
            return text[k].unicode();
        else
            return static_cast<unsigned char>(text[k]);
    };
    qsizetype i = 0;
    while (i < text.size() && QChar(at(i)).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (at(i) == u'-' || at(i) == u'+'))
        negative = at(i++) == u'-';
    long long value = 0;
    for (; i < text.size() && at(i) >= u'0' && at(i) <= u'9'; ++i) {
        value = value * 10 + (at(i) - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    return static_cast<qint32>(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
}

std::string toStd(const QString& text)
{
    return text.toStdString();
}

std::string toStd(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

// ---- Unified identifier, hash, magic response --------------------------------------------

QByteArray QXNetwork::QX_dataWithUnifiedIdFromQXNumber(qint32 number)
{
    const QByteArray digits = QByteArray::number(number);
    QByteArray out;
    out.reserve(2 + digits.size());
    out.append(char(0)).append(static_cast<char>(digits.size())).append(digits);
    return out;
}

QByteArray QXNetwork::QX_dataWithUnifiedIdFromText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > kMaxUnifiedIdTextLength)
        return {};
    QByteArray out;
    out.reserve(2 + utf8.size());
    out.append(char(1)).append(static_cast<char>(utf8.size())).append(utf8);
    return out;
}

qint32 QXNetwork::QX_qxNumberFromUnifiedIdData(QByteArrayView data)
{
    if (data.size() < 2)
        return 0;
    const auto length = static_cast<unsigned char>(data[1]);
    if (data.size() - 2 < length)
        return 0;
    const QByteArrayView bytes = data.sliced(2, length);
    // Digits alone, as the server writes every number it sends: read at once. Nine digits fit a
    // signed 32-bit value whatever they are; a longer or other text takes the general way.
    if (!bytes.isEmpty() && bytes.size() <= 9) {
        qint32 value = 0;
        qsizetype i = 0;
        for (; i < bytes.size(); ++i) {
            const unsigned digit = static_cast<unsigned char>(bytes[i]) - unsigned('0');
            if (digit > 9)
                break;
            value = value * 10 + qint32(digit);
        }
        if (i == bytes.size())
            return value;
    }
    // A text that begins with an ASCII character other than a blank is read from its bytes as
    // they stand: its UTF-8 form begins with the same characters, and every other character's
    // bytes lie above 0x7F, so they end the digits just as the character would. Only a text
    // that may begin with a blank is decoded first.
    if (!bytes.isEmpty() && static_cast<unsigned char>(bytes[0]) < 0x80 && !std::isspace(static_cast<unsigned char>(bytes[0])))
        return leadingSignedDecimal(bytes);
    return leadingSignedDecimal(QStringView(QString::fromUtf8(bytes)));
}

void QXNetwork::hashSHA1WithTextWithSeed(std::uint8_t output[20], const QString& text, std::uint32_t seed)
{
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData(text.toUtf8());
    char seedBytes[4];
    qToLittleEndian<std::uint32_t>(seed, seedBytes);
    sha1.addData(QByteArrayView(seedBytes, 4));
    const QByteArray digest = sha1.result();
    std::memcpy(output, digest.constData(), 20);
}

QByteArray QXNetwork::QX_dataWithHashSHA1WithTextAndSeed(const QString& text, std::uint32_t seed)
{
    QByteArray field(kHashLength, '\0');
    hashSHA1WithTextWithSeed(reinterpret_cast<std::uint8_t*>(field.data()), text, seed);
    return field;
}

std::uint32_t QXNetwork::QX_magicResponseWithSeedAndMagicKey(std::uint32_t seed, std::uint32_t magicKey)
{
    return std::rotl(seed ^ magicKey, 7) * 0x9E3779B1u + 0x7F4A7C15u;
}

// ---- Login ---------------------------------------------------------------------------------

CliLogin QXNetwork::QX_prepareLoginPacketWith(std::uint32_t seed) const
{
    CliLogin login;
    login.set_zoneid("pl");
    login.set_userid(toStd(qxNumber_ >= 1 ? QX_dataWithUnifiedIdFromQXNumber(qxNumber_)
                                          : QX_dataWithUnifiedIdFromText(qxEmail_.value_or(QString()))));
    login.set_hash(toStd(QX_dataWithHashSHA1WithTextAndSeed(qxPassword_, seed)));
    login.set_hashalgorithm(kHashAlgorithmSHA1);
    login.set_version(qxSSLMode_ ? kProtocolVersionTLS : kProtocolVersionPlain);
    login.set_capabilities(kLoginCapabilities);
    login.set_useragent(toStd(qxUserAgent()));
    login.set_status(static_cast<std::uint32_t>(qxStatus_));
    if (qxDescription_)
        login.set_description(toStd(*qxDescription_));
    login.set_pushid(toStd(deviceToken_.value_or(QString())));
    login.set_pushnotificationsstate(isPNEnabled_ ? 1 : 0);
    return login;
}

void QXNetwork::QX_sendLogin(std::uint32_t seed)
{
    sendLogin(seed, std::nullopt);
}

void QXNetwork::QX_sendLoginWithSeedAndMagicKey(std::uint32_t seed, std::uint32_t magicKey)
{
    sendLogin(seed, magicKey);
}

void QXNetwork::sendLogin(std::uint32_t seed, std::optional<std::uint32_t> magicKey)
{
    // An alias too long for the identifier's length byte cannot be sent: refuse the login here
    // rather than send an identifier that names someone else.
    if (qxNumber_ < 1 && qxEmail_ && qxEmail_->toUtf8().size() > kMaxUnifiedIdTextLength) {
        qCWarning(lcQXNet) << "Login alias longer than" << kMaxUnifiedIdTextLength << "bytes; login refused";
        loginRefused();
        return;
    }
    CliLogin login = QX_prepareLoginPacketWith(seed);
    if (magicKey)
        login.set_magicresponse(QX_magicResponseWithSeedAndMagicKey(seed, *magicKey));
    const auto built = wire::build(std::move(login));
    if (!built)
        return;
    QX_sendPacketWithData(kPacketLogin, wire::encode(*built));
    // Now the verdict is awaited, unless the connection is logged in already (a second welcome).
    if (currentSocket() && !loggedIn_)
        startHandshakeTimer();
}

void QXNetwork::QX_parseWelcomeDataLength(QByteArrayView data)
{
    const auto welcome = wire::parse<SrvWelcome>(data);
    if (!welcome) {
        qCWarning(lcQXNet) << "Undecodable welcome dropped," << data.size() << "bytes";
        return;
    }
    if (welcome->has_magickey())
        QX_sendLoginWithSeedAndMagicKey(welcome->seed(), welcome->magickey());
    else
        QX_sendLogin(welcome->seed());
    if (!readingStopped_) // a login refused before it was sent ends the connection
        QX_startPingTimer();
}

void QXNetwork::QX_parseLegacyWelcomeDataLength(QByteArrayView data)
{
    if (data.size() < 4) {
        qCWarning(lcQXNet) << "Legacy welcome without a seed dropped," << data.size() << "bytes";
        return;
    }
    QX_sendLogin(qFromLittleEndian<std::uint32_t>(data.data()));
    if (!readingStopped_)
        QX_startPingTimer();
}

void QXNetwork::QX_parseLoginOkGenericDataLength(QByteArrayView data)
{
    const auto ok = wire::parse<SrvLoginOkGeneric>(data);
    if (!ok) {
        qCWarning(lcQXNet) << "Undecodable login verdict dropped," << data.size() << "bytes";
        return;
    }
    stopHandshakeTimer();
    loggedIn_ = true;
    const auto number = static_cast<qint32>(ok->qxnr());
    notify([&](QXNetworkDelegate& d) { d.networkDidLoginWithQXNumber(*this, number); });
}

void QXNetwork::QX_parseLoginOkLegacyDataLength(QByteArrayView)
{
    stopHandshakeTimer();
    loggedIn_ = true;
    notify([&](QXNetworkDelegate& d) { d.networkDidLoginWithQXNumber(*this, qxNumber_); });
}

void QXNetwork::QX_parseLoginFailedDetailNotificationDataLength(QByteArrayView)
{
    stopHandshakeTimer();
    notify([&](QXNetworkDelegate& d) { d.networkDidNotLogin(*this); });
}

// Packet 9 without a body, or a login that could not be sent.
void QXNetwork::loginRefused()
{
    const auto keepAlive = weak_from_this().lock();
    tearDown();
    notify([&](QXNetworkDelegate& d) { d.networkDidNotLogin(*this); });
}
