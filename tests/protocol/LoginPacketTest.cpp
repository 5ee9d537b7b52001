/*
 * Pins down the bytes a client logs in with, from the small encoders for the user id, the password
 * hash and the magic response up to the whole packet. Expected values are put together here by
 * hand or with the wire helpers, so an error in the network's own encoding can't hide in both
 * sides of a comparison. Each complete login is also run through the check used by the test peer.
 * The last tests cover the description of a new network and the version text in the user agent.
 */
#include "Framework/QXFramework/QXCategories/NSURLRequest+QXCategory.h"
#include "protocol/QXNetwork.h"
#include "protocol/wire/WireCodec.h"
#include "tests/peer/LoginCheck.h"
#include "tests/protocol/WireBytes.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace login_test {

using namespace wirebytes;

// SHA-1 over the UTF-8 password followed by the seed in little-endian order; its 20 bytes are then
// padded with 44 zeros to 64.
QByteArray expectedHash(const QString& password, std::uint32_t seed)
{
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData(password.toUtf8());
    char le[4];
    qToLittleEndian(seed, le);
    sha1.addData(QByteArrayView(le, 4));
    return sha1.result() + QByteArray(44, '\0');
}

TEST(UnifiedId, Building)
{
    // One byte for the kind, one for the length, then the text. The size is passed explicitly
    // because the leading zero byte would end a C string, and the literal is split so that the
    // digits aren't read as part of the hex escape.
    EXPECT_EQ(QXNetwork::QX_dataWithUnifiedIdFromQXNumber(12345), QByteArray("\x00\x05" "12345", 7));
    EXPECT_EQ(QXNetwork::QX_dataWithUnifiedIdFromQXNumber(-7), QByteArray("\x00\x02" "-7", 4));
    EXPECT_EQ(QXNetwork::QX_dataWithUnifiedIdFromText(QString()), QByteArray("\x01\x00", 2));
    // The length counts UTF-8 bytes, not letters.
    const QString alias = QStringLiteral("żółw@qx.pl");
    EXPECT_EQ(QXNetwork::QX_dataWithUnifiedIdFromText(alias), QByteArray("\x01\x0d", 2) + alias.toUtf8());
    // 255 is the most the length byte can hold, giving 2 + 255 bytes. One letter more must yield
    // nothing at all, not a length wrapped round to 0.
    EXPECT_EQ(QXNetwork::QX_dataWithUnifiedIdFromText(QString(255, u'a')).size(), 257);
    EXPECT_TRUE(QXNetwork::QX_dataWithUnifiedIdFromText(QString(256, u'a')).isEmpty());
}

TEST(UnifiedId, Reading)
{
    // Numbers out of range stop at INT_MAX or INT_MIN instead of wrapping, and data that is cut
    // short or holds no digits gives 0.
    const std::pair<QByteArray, qint32> cases[] = {
        {QByteArray("\x00\x03" "123", 5), 123},
        {QByteArray("\x01\x05" "a@b.c", 7), 0},       // an alias names no number
        {QByteArray("\x01\x03" "42x", 5), 42},        // the kind is not examined
        {QByteArray("\x00\x02" "12345", 7), 12},      // only `length` bytes are read
        {QByteArray("\x00\x06" "12", 4), 0},          // the length runs past the end
        {QByteArray("\x00", 1), 0},
        {QByteArray(), 0},
        {QByteArray("\x00\x09" "999999999", 11), 999999999},   // the most digits that always fit
        {QByteArray("\x00\x0a" "2147483647", 12), INT_MAX},
        {QByteArray("\x00\x0a" "2147483648", 12), INT_MAX},
        {QByteArray("\x00\x0b" "99999999999", 13), INT_MAX},
        {QByteArray("\x00\x0c" "-99999999999", 14), INT_MIN},
        // Read as a C reader reads the decoded text: blanks, then a sign, then digits.
        {QByteArray("\x00\x02" "-7", 4), -7},
        {QByteArray("\x00\x02" "+5", 4), 5},
        {QByteArray("\x00\x03" " 12", 5), 12},
        {QByteArray("\x00\x04" "\xc2\xa0" "12", 6), 12},      // a no-break space is a blank
        {QByteArray("\x00\x04" "\xd9\xa1" "12", 6), 0},       // so is no other letter
        {QByteArray("\x00\x03" "1\xff" "2", 5), 1},            // bytes that are not UTF-8 end the digits
        {QByteArray("\x00\x02" "- ", 4), 0},
    };
    for (const auto& [data, number] : cases)
        EXPECT_EQ(QXNetwork::QX_qxNumberFromUnifiedIdData(data), number) << data.toHex().constData();
}

TEST(LoginHash, SixtyFourBytesOfSha1AndZeros)
{
    EXPECT_EQ(QXNetwork::QX_dataWithHashSHA1WithTextAndSeed(QStringLiteral("tajne hasło"), 0xA1B2C3D4),
              expectedHash(QStringLiteral("tajne hasło"), 0xA1B2C3D4));
    // An empty password: the digest covers the seed's four bytes alone.
    const QByteArray empty = QXNetwork::QX_dataWithHashSHA1WithTextAndSeed(QString(), 0x01020304);
    EXPECT_EQ(empty.left(20), QCryptographicHash::hash(QByteArray("\x04\x03\x02\x01", 4), QCryptographicHash::Sha1));
    EXPECT_EQ(empty.size(), 64);
    std::uint8_t digest[20];
    // This variant fills a 20-byte buffer owned by the caller, without the padding, and must agree
    // with the start of the padded form.
    QXNetwork::hashSHA1WithTextWithSeed(digest, QString(), 0x01020304);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest), 20), empty.left(20));
}

TEST(LoginHash, MagicResponseIsTheDocumentedFunction)
{
    // The fixed results hold the function in place by themselves. The loop below only compares it
    // with the peer's copy, and would still pass if both were changed alike.
    EXPECT_EQ(QXNetwork::QX_magicResponseWithSeedAndMagicKey(0, 0), 0x7F4A7C15u);
    EXPECT_EQ(QXNetwork::QX_magicResponseWithSeedAndMagicKey(1, 0), 0x9B075495u);
    EXPECT_EQ(QXNetwork::QX_magicResponseWithSeedAndMagicKey(0x1234ABCD, 0xCAFEBABE), 0x13E79441u);
    for (std::uint32_t seed : {0u, 7u, 0xFFFFFFFFu})
        for (std::uint32_t key : {0u, 1u, 0x80000000u})
            EXPECT_EQ(QXNetwork::QX_magicResponseWithSeedAndMagicKey(seed, key), peer::expectedMagicResponse(seed, key));
}

// One login and the state it is built from. For the description and the magic key, an absent value
// means the field is left out while an empty or zero value is still sent; an absent device token
// is sent as an empty one. The last member is the encoded user id expected in field 2.
struct LoginCase {
    const char* name;
    qint32 number;
    std::optional<QString> email;
    QString password;
    std::optional<QString> description;
    std::optional<QString> deviceToken;
    bool push;
    std::optional<std::uint32_t> magicKey;
    QByteArray userid;
};

TEST(LoginPacket, ExactBytes)
{
    const std::uint32_t seed = 0x01020304;
    // The number is used only when it is above zero; at 0 or below the alias takes its place, and
    // a missing alias becomes the empty id 01 00. The second row shows that a key of 0 still
    // counts as a key.
    const LoginCase cases[] = {
        {"number", 12345, std::nullopt, QStringLiteral("secret"), std::nullopt, std::nullopt, false, std::nullopt,
         QByteArray("\x00\x05" "12345", 7)},
        {"alias, empty password, description held empty, magic key 0", 0, QStringLiteral("ala@qx.pl"), QString(),
         QString(""), QStringLiteral("device_token=ab&version=1"), true, 0u, QByteArray("\x01\x09" "ala@qx.pl", 11)},
        {"no number and no alias", 0, std::nullopt, QStringLiteral("p"), QStringLiteral("Zażółć"), std::nullopt, true,
         0xCAFEBABEu, QByteArray("\x01\x00", 2)},
        {"negative number takes the alias", -5, QStringLiteral("x@y"), QStringLiteral("p"), std::nullopt,
         std::nullopt, false, std::nullopt, QByteArray("\x01\x03" "x@y", 5)},
    };
    for (const LoginCase& c : cases) {
        auto network = std::make_shared<QXNetwork>(std::weak_ptr<QXNetworkDelegate>());
        network->setQxNumber(c.number);
        network->setQxEmail(c.email);
        network->setQxPassword(c.password);
        network->setStatusWithDescription(0x2004, c.description);
        network->setDeviceToken(c.deviceToken);
        network->setIsPNEnabled(c.push);
        CliLogin login = network->QX_prepareLoginPacketWith(seed);
        // Preparing the packet takes the seed alone, so the answer to a magic key has to be added
        // afterwards, and only if there was a key.
        if (c.magicKey)
            login.set_magicresponse(QXNetwork::QX_magicResponseWithSeedAndMagicKey(seed, *c.magicKey));

        // The comparison is byte for byte, so the parts must be joined in ascending field order,
        // with the optional fields 9 and 21 added at their own places.
        QByteArray expected = bytes(1, "pl") + bytes(2, c.userid) + bytes(3, expectedHash(c.password, seed))
            + vint(4, 4) + fixed32(5, 0x03A46E54) + fixed32(6, 0x40000) + bytes(7, qxUserAgent().toUtf8())
            + fixed32(8, 0x2004);
        if (c.description)
            expected += bytes(9, c.description->toUtf8());
        if (c.magicKey)
            expected += vint(21, QXNetwork::QX_magicResponseWithSeedAndMagicKey(seed, *c.magicKey));
        // Both fields are expected in every login, even with an empty token or with push turned
        // off.
        expected += bytes(22, c.deviceToken.value_or(QString()).toUtf8()) + vint(23, c.push ? 1 : 0);
        EXPECT_EQ(wire::encode(login).toHex(), expected.toHex()) << c.name;

        QStringList problems;
        peer::IMWelcomeSent welcome{seed, c.magicKey, true};
        peer::checkLogin(login, welcome, {{c.number, c.email.value_or(QString()), c.password}}, problems);
        // The id 01 00 names nobody, so what the peer reports about that login is left unchecked.
        if (c.userid != QByteArray("\x01\x00", 2)) {
            EXPECT_TRUE(problems.isEmpty()) << c.name << ": " << problems.join("; ").toStdString();
        }
    }
}

// A network holds an empty description from its creation, so its login carries field 9 empty
// until a description of none is set.
TEST(LoginPacket, AFreshNetworkSendsAnEmptyDescription)
{
    auto network = std::make_shared<QXNetwork>(std::weak_ptr<QXNetworkDelegate>());
    EXPECT_EQ(network->qxDescription(), std::optional<QString>(QString()));
    EXPECT_EQ(network->qxStatus(), 1);
    const CliLogin fresh = network->QX_prepareLoginPacketWith(1);
    // Presence is asked for separately, since an empty value alone would not show that the field
    // is sent.
    EXPECT_TRUE(fresh.has_description());
    EXPECT_EQ(fresh.description(), "");

    network->setStatusWithDescription(2, std::nullopt);
    EXPECT_FALSE(network->QX_prepareLoginPacketWith(1).has_description());
}

TEST(LoginPacket, UserAgentIsTheSystemsOwn)
{
    // The whole part is split in hundreds and the revision follows: 10203 is 1, 02, 03, then 4. A
    // missing revision counts as 0.
    EXPECT_EQ(qxAppVersionDotRevision(QStringLiteral("10203.4")), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(qxAppVersionDotRevision(QStringLiteral("10000")), QStringLiteral("1.0.0.0"));
    // The packet test takes its expected user agent from this same function and would not notice a
    // wrong form, so the fixed pieces are checked here; the versions between them are left open.
    EXPECT_TRUE(qxUserAgent().startsWith(QStringLiteral("mqx")));
    EXPECT_TRUE(qxUserAgent().contains(QStringLiteral("/iOS")));
    EXPECT_TRUE(qxUserAgent().contains(QStringLiteral("/Apple/")));
}

} // namespace login_test
