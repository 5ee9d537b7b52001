/*
 * Compares the digest and Base64 helpers with fixed tables of inputs and results. Each digest is
 * checked in its hex form and its raw form, and each Base64 row is encoded and decoded in both
 * alphabets. A last table holds texts that decoding has to refuse as a whole.
 */
#include "platform/foundation/Base64.h"
#include "platform/foundation/Digest.h"

#include <gtest/gtest.h>

namespace {

TEST(Digest, KnownVectors)
{
    struct Case {
        QByteArray input;
        QString sha1;
        QString md5;
        QString sha256;
    };
    const Case cases[] = {
        {QByteArray(), QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"),
         QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"),
         QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")},
        {QByteArray("abc"), QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"),
         QStringLiteral("900150983cd24fb0d6963f7d28e17f72"),
         QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")},
        {QByteArray("The quick brown fox jumps over the lazy dog"),
         QStringLiteral("2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"),
         QStringLiteral("9e107d9d372bb6826bd81d3542a419d6"),
         QStringLiteral("d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(fnd::sha1Hex(c.input), c.sha1);
        EXPECT_EQ(fnd::md5Hex(c.input), c.md5);
        EXPECT_EQ(fnd::sha256Hex(c.input), c.sha256);
        // The raw digest is turned to hex here, so both forms have to agree byte for byte.
        EXPECT_EQ(fnd::sha1(c.input).toHex(), c.sha1.toLatin1());
        EXPECT_EQ(fnd::md5(c.input).size(), 16);
        EXPECT_EQ(fnd::sha256(c.input).size(), 32);
    }
    // Texts are digested as UTF-8.
    EXPECT_EQ(fnd::md5Hex(QString::fromUtf8("zażółć")), fnd::md5Hex(QByteArray("zażółć")));
}

TEST(Base64, EncodesBothAlphabets)
{
    struct Case {
        QByteArray input;
        QByteArray standard;
        QByteArray urlSafeUnpadded;
    };
    // The rows go through the paddings: one byte left over gives two characters and "==", two
    // bytes give three and "=", and three need none. The last row splits fb ff bf into the six-bit
    // values 62, 63, 62, 63, the only two values for which the alphabets differ.
    const Case cases[] = {
        {QByteArray(), QByteArray(), QByteArray()},
        {QByteArray("f"), QByteArray("Zg=="), QByteArray("Zg")},
        {QByteArray("fo"), QByteArray("Zm8="), QByteArray("Zm8")},
        {QByteArray("foo"), QByteArray("Zm9v"), QByteArray("Zm9v")},
        {QByteArray("foobar"), QByteArray("Zm9vYmFy"), QByteArray("Zm9vYmFy")},
        {QByteArray("\xfb\xff\xbf", 3), QByteArray("+/+/"), QByteArray("-_-_")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.standard.toStdString());
        EXPECT_EQ(fnd::base64Encode(c.input), c.standard);
        EXPECT_EQ(fnd::base64Encode(c.input, fnd::Base64Alphabet::UrlSafe, false), c.urlSafeUnpadded);
        // Decoding gives an optional, so the empty row also shows that empty text decodes to an
        // empty value and is not a failure.
        EXPECT_EQ(fnd::base64Decode(c.standard), c.input);
        // Decoding has to accept text without its padding: "Zg" gives "f" just as "Zg==" does.
        EXPECT_EQ(fnd::base64Decode(c.urlSafeUnpadded, fnd::Base64Alphabet::UrlSafe), c.input);
    }
}

// Decoding is strict: one character out of place fails the whole text, where a lenient decoder
// would skip it and return the rest.
TEST(Base64, DecodeRejectsGarbage)
{
    struct Case {
        QByteArray text;
        fnd::Base64Alphabet alphabet;
    };
    // "Zm9vY" is a full group of four and then one character, whose six bits are less than a byte.
    // "Zg===" has one "=" more than its group of four can take.
    const Case cases[] = {
        {QByteArray("Zm9v!"), fnd::Base64Alphabet::Standard},
        {QByteArray("Zm 9v"), fnd::Base64Alphabet::Standard},
        {QByteArray("Zm9v\n"), fnd::Base64Alphabet::Standard},
        {QByteArray("-_-_"), fnd::Base64Alphabet::Standard}, // the other alphabet
        {QByteArray("+/+/"), fnd::Base64Alphabet::UrlSafe},
        {QByteArray("Z"), fnd::Base64Alphabet::Standard},    // a lone character carries no byte
        {QByteArray("Zm9vY"), fnd::Base64Alphabet::Standard},
        {QByteArray("Zg=a"), fnd::Base64Alphabet::Standard}, // padding in the middle
        {QByteArray("Zg==="), fnd::Base64Alphabet::Standard},
        {QByteArray("="), fnd::Base64Alphabet::Standard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_FALSE(fnd::base64Decode(c.text, c.alphabet).has_value());
    }
}

} // namespace
