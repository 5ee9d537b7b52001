/*
 * Judges one login packet against the welcome it answers and the accounts the server knows.
 * checkLogin appends each failed check to a list and carries on, so one run shows everything that
 * is wrong; it stops early only when the identifier yields no account, because the hash cannot be
 * checked without a password. Success means that the list is empty at the end, so callers must
 * pass in an empty one.
 */
#include "tests/peer/LoginCheck.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace peer {

// For seed 0 and key 1 the rotation gives 0x80, the product 0x4F1BBCD880, and the low 32 bits of
// the sum are 0x9B075495.
std::uint32_t expectedMagicResponse(std::uint32_t seed, std::uint32_t magicKey)
{
    const std::uint32_t x = seed ^ magicKey;
    const std::uint32_t rotated = (x << 7) | (x >> 25);
    // The ull constants make this a 64-bit calculation, which cannot overflow; the cast then
    // reduces it modulo 2^32.
    return static_cast<std::uint32_t>(rotated * 0x9E3779B1ull + 0x7F4A7C15ull);
}

std::optional<UnifiedId> parseUnifiedId(const std::string& bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    // Going through unsigned char keeps a length byte above 127 from turning negative. The bytes
    // 00 03 "123" give kind 0 and the text "123".
    const int kind = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = static_cast<unsigned char>(bytes[1]);
    if ((kind != 0 && kind != 1) || bytes.size() != 2 + length)
        return std::nullopt;
    const QString text = QString::fromUtf8(bytes.data() + 2, static_cast<qsizetype>(length));
    if (kind == 0) {
        // "0" alone passes, "012" does not. An empty alias is let through here, but checkLogin
        // matches it to no account.
        if (text.isEmpty() || (text.size() > 1 && text[0] == u'0'))
            return std::nullopt;
        for (QChar c : text)
            if (c < u'0' || c > u'9')
                return std::nullopt;
    }
    return UnifiedId{kind, text};
}

namespace {

QByteArray loginHash(const QString& password, std::uint32_t seed)
{
    // SHA-1 over the UTF-8 password followed by the seed as four little-endian bytes, whatever the
    // host's byte order. The 20-byte digest is padded with 44 zeros to the 64 bytes checkLogin
    // expects.
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData(password.toUtf8());
    char le[4];
    qToLittleEndian<std::uint32_t>(seed, le);
    sha1.addData(QByteArrayView(le, 4));
    return sha1.result() + QByteArray(44, '\0');
}

} // namespace

std::optional<IMAccount> checkLogin(const CliLogin& login, const IMWelcomeSent& welcome,
                                    const std::vector<IMAccount>& accounts, QStringList& problems)
{
    const auto problem = [&](const QString& text) { problems << text; };

    if (!login.IsInitialized())
        problem(QStringLiteral("required field missing: %1").arg(QString::fromStdString(login.InitializationErrorString())));
    if (login.zoneid() != "pl")
        problem(QStringLiteral("zoneId is not \"pl\""));
    if (!login.has_hashalgorithm() || login.hashalgorithm() != 4)
        problem(QStringLiteral("hashAlgorithm is not 4"));
    // The two values differ only in bit 0x00200000, which is set for a login over TLS.
    const std::uint32_t version = welcome.overTLS ? 0x03A46E54u : 0x03846E54u;
    if (login.version() != version)
        problem(QStringLiteral("version 0x%1").arg(login.version(), 0, 16));
    if (login.capabilities() != 0x40000u)
        problem(QStringLiteral("capabilities 0x%1").arg(login.capabilities(), 0, 16));
    // rfind from position 0 can match only at the start, so this is a prefix test.
    if (login.useragent().rfind("mqx", 0) != 0)
        problem(QStringLiteral("user agent \"%1\"").arg(QString::fromStdString(login.useragent())));
    if (!login.has_status())
        problem(QStringLiteral("no status"));
    if (!login.has_pushid())
        problem(QStringLiteral("no pushId"));
    if (!login.has_pushnotificationsstate() || login.pushnotificationsstate() > 1)
        problem(QStringLiteral("pushNotificationsState missing or not 0/1"));
    if (welcome.magicKey) {
        if (!login.has_magicresponse())
            problem(QStringLiteral("no magicResponse to the magic key"));
        else if (login.magicresponse() != expectedMagicResponse(welcome.seed, *welcome.magicKey))
            problem(QStringLiteral("wrong magicResponse"));
    } else if (login.has_magicresponse()) {
        problem(QStringLiteral("magicResponse without a magic key"));
    }
    // Fields this client never sets.
    if (login.has_statusattachments() || login.has_wantedextstatuses() || login.has_imgsize()
        || login.has_msglimit() || login.has_localip() || login.has_localport() || login.has_externalip()
        || login.has_externalport() || login.has_logintoken() || login.has_oauthtoken()
        || login.notificationmodules_size() > 0 || login.has_weblogintoken()
        || login.has_receivetimeoutmaxcount())
        problem(QStringLiteral("a field the client never sets is present"));
    if (login.GetReflection()->GetUnknownFields(login).field_count() > 0)
        problem(QStringLiteral("unknown fields present"));

    const auto id = parseUnifiedId(login.userid());
    if (!id) {
        problem(QStringLiteral("malformed userid"));
        return std::nullopt;
    }
    // The loop runs to the end, so the last of several matching accounts is used. Numbers are
    // compared as text, which works because parseUnifiedId has already refused leading zeros.
    const IMAccount* account = nullptr;
    for (const IMAccount& a : accounts) {
        if ((id->kind == 0 && QString::number(a.number) == id->text)
            || (id->kind == 1 && !a.alias.isEmpty() && a.alias == id->text))
            account = &a;
    }
    if (!account) {
        problem(QStringLiteral("unknown user %1").arg(id->text));
        return std::nullopt;
    }
    const QByteArray hash = QByteArray::fromStdString(login.hash());
    if (hash.size() != 64)
        problem(QStringLiteral("hash of %1 bytes").arg(hash.size()));
    else if (hash != loginHash(account->password, welcome.seed))
        problem(QStringLiteral("wrong password hash"));
    // Tests the whole list, including whatever it held before the call.
    if (!problems.isEmpty())
        return std::nullopt;
    return *account;
}

} // namespace peer
