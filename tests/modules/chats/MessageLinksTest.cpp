/*
 * Checks the static functions of QXChatsLinkView that build message links from a scheme and
 * parameters, read the parameters back, tell the kind of a link and pull out the text to announce.
 * Most tests walk a table of cases in which one parameter map or link serves as input and another
 * as the expected result, and each built link is also parsed again, so building and parsing are
 * held to the same escaping. The last test stands apart: it loads the default link picture from
 * the resources and judges it by counting pixels.
 */
#include "modules/chats/QXChatsLinkView.h"

#include "platform/ui/Image.h"
#include "resources/QXResources.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace chats_test {
namespace {

// Values go in as QString variants, the same form the parser's results are compared in. The map
// sorts by key, so the order in the list does not matter, and a repeated key would keep its last
// value.
QVariantMap pairs(std::initializer_list<std::pair<const char*, const char*>> list)
{
    QVariantMap map;
    for (const auto& [key, value] : list)
        map.insert(QString::fromUtf8(key), QString::fromUtf8(value));
    return map;
}

// Escaping works on UTF-8 bytes: in "a&b=c d/ę" the & becomes %26, = becomes %3D, the blank %20, /
// becomes %2F and ę its two bytes %C4%99. One value that is not text refuses the whole link rather
// than dropping its pair, as the case with the number 2 shows.
TEST(MessageLinks, Building)
{
    const struct {
        const char* name;
        QString scheme;
        QVariantMap parameters;
        QString link; // null: no link
    } cases[] = {
        {"one pair, no trailing &", QStringLiteral("qx-conference"), pairs({{"index_action", "noInterlocutors"}}),
         QStringLiteral("qx-conference://index_action=noInterlocutors")},
        {"separators, blank and a Polish letter escaped", QStringLiteral("qx-gift"), pairs({{"k", "a&b=c d/ę"}}),
         QStringLiteral("qx-gift://k=a%26b%3Dc%20d%2F%C4%99")},
        {"plus escaped", QStringLiteral("qx-gift"), pairs({{"a+b", "1+1"}}), QStringLiteral("qx-gift://a%2Bb=1%2B1")},
        {"pairs joined by &", QStringLiteral("qx-notification"), pairs({{"a", "1"}, {"b", ""}}),
         QStringLiteral("qx-notification://a=1&b=")},
        {"no scheme", QString(), pairs({{"a", "1"}}), QString()},
        {"no pairs", QStringLiteral("qx-gift"), QVariantMap(), QString()},
        {"a value that is not text", QStringLiteral("qx-gift"), QVariantMap{{QStringLiteral("a"), QStringLiteral("1")},
                                                                            {QStringLiteral("b"), 2}},
         QString()},
    };
    for (const auto& c : cases) {
        const QString link = QXChatsLinkView::linkWithSchemeAndParameters(c.scheme, c.parameters);
        EXPECT_EQ(link, c.link) << c.name;
        // QString compares a null string equal to an empty one, so the check above would accept an
        // empty link where none is expected; nullness needs its own check.
        EXPECT_EQ(link.isNull(), c.link.isNull()) << c.name;
        if (!link.isNull()) {
            // Refused links are left out here, since there is nothing to read back.
            EXPECT_EQ(QXChatsLinkView::paramsForLink(link), c.parameters) << c.name << ": reads back";
        }
    }
}

// Splitting at & and = comes before decoding, which is why %3D inside a key yields "a=b" and not
// another pair. A piece needs exactly one =: "bad" has none and "x=1=2" has two, so both are
// skipped while their neighbours are kept.
TEST(MessageLinks, Parsing)
{
    const struct {
        const char* name;
        QString link;
        // Bytes that do not form valid UTF-8 keep their written escapes. In "%C4%20%C4%99%C4" the
        // first %C4 lacks its second byte and stays, %20 becomes a blank, %C4%99 becomes ę and the
        // last %C4 stays, giving "%C4 ę%C4".
        QVariantMap params;
    } cases[] = {
        {"escapes decoded", QStringLiteral("qx-gift://k=a%26b%3Dc%20d%2F%C4%99"), pairs({{"k", "a&b=c d/ę"}})},
        {"lower-case escapes", QStringLiteral("qx-gift://k=%c4%99%2b"), pairs({{"k", "ę+"}})},
        {"a raw plus stays a plus", QStringLiteral("qx-gift://k=1+1"), pairs({{"k", "1+1"}})},
        {"pieces that are not one pair are skipped",
         QStringLiteral("qx-gift://index_notifMsg=Hi&bad&x=1=2&index_giftSignature="),
         pairs({{"index_notifMsg", "Hi"}, {"index_giftSignature", ""}})},
        {"no :// parses the whole text", QStringLiteral("a=1&b=2"), pairs({{"a", "1"}, {"b", "2"}})},
        {"a plain sentence has no pairs", QStringLiteral("Ala ma kota, a kot ma Alę."), QVariantMap()},
        {"the last of a repeated key wins", QStringLiteral("qx-gift://k=1&k=2"), pairs({{"k", "2"}})},
        {"the first :// splits", QStringLiteral("qx-edisc:///index?index_mode=sent&index_fileName=a%3A%2F%2Fb"),
         pairs({{"/index?index_mode", "sent"}, {"index_fileName", "a://b"}})},
        {"empty key and value", QStringLiteral("qx-gift://=&=x"), pairs({{"", "x"}})},
        {"a lone % stays", QStringLiteral("qx-gift://k=100%"), pairs({{"k", "100%"}})},
        {"%zz stays, the good escape beside it decodes", QStringLiteral("qx-gift://k=%zz%20a"), pairs({{"k", "%zz a"}})},
        {"a cut UTF-8 sequence stays as written", QStringLiteral("qx-gift://k=%C4%20%C4%99%C4"), pairs({{"k", "%C4 ę%C4"}})},
        {"bytes that are no UTF-8 stay", QStringLiteral("qx-gift://k=%FF%C0%80%ED%A0%80x"), pairs({{"k", "%FF%C0%80%ED%A0%80x"}})},
        {"escapes inside the key", QStringLiteral("qx-gift://a%3Db=1"), pairs({{"a=b", "1"}})},
        {"an empty text", QString(), QVariantMap()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QXChatsLinkView::paramsForLink(c.link), c.params) << c.name;
}

TEST(MessageLinks, KindsAndNotificationText)
{
    const struct {
        QString text;
        std::optional<QXChatsLinkKind> kind;
        // Not the same as having a kind: web addresses have one and are still handled as ordinary
        // messages.
        bool exceptional;
    } cases[] = {
        {QStringLiteral("HTTP://example.org"), QXChatsLinkKind::WebAddress, false},
        {QStringLiteral("https://example.org"), QXChatsLinkKind::WebAddress, false},
        {QStringLiteral("WWW.example.org"), QXChatsLinkKind::WebAddress, false},
        {QStringLiteral("qx-edisc:///index?index_mode=sent"), QXChatsLinkKind::Edisc, true},
        {QStringLiteral("qx-archiveedisc://fileName=a"), QXChatsLinkKind::ArchiveEdisc, true},
        {QStringLiteral("qx-embedimg://size=1&crc32=2&qx=3"), QXChatsLinkKind::EmbeddedImage, true},
        {QStringLiteral("qx-notification://index_body=x"), QXChatsLinkKind::Notification, true},
        {QStringLiteral("qx-conference://index_action=noInterlocutors"), QXChatsLinkKind::Conference, true},
        {QStringLiteral("qx-gift://index_notifMsg=Hi"), QXChatsLinkKind::Gift, true},
        {QStringLiteral("qx-unknownmessagetype://"), QXChatsLinkKind::UnknownMessageType, true},
        {QStringLiteral("QX-GIFT://index_notifMsg=Hi"), std::nullopt, false},
        {QStringLiteral("qx-artificialmessage-counter-raiser://"), std::nullopt, false},
        {QStringLiteral("qx-gift:/x"), std::nullopt, false},
        {QStringLiteral("zwykły tekst"), std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QXChatsLinkView::kindForLink(c.text), c.kind) << c.text.toStdString();
        EXPECT_EQ(QXChatsLinkView::isMessageHandledExceptionally(c.text), c.exceptional) << c.text.toStdString();
    }

    EXPECT_TRUE(QXChatsLinkView::plainTextFromMessage(QStringLiteral("Cześć, co słychać?")).isNull());
    // The body holds a line break, blanks and Polish letters, so it comes out whole only if
    // building and parsing agree on the escapes.
    const QString link = QXChatsLinkView::linkWithSchemeAndParameters(
        QXChatsLinkView::kConferenceScheme,
        {{QStringLiteral("index_action"), QStringLiteral("noInterlocutors")},
         {kQXLinkViewLocalNotificationBody, QStringLiteral("Wszyscy uczestnicy opuścili rozmowę.\nZaproś nowych.")}});
    EXPECT_EQ(QXChatsLinkView::plainTextFromMessage(link), QStringLiteral("Wszyscy uczestnicy opuścili rozmowę.\nZaproś nowych."));
}

// The order is size, crc32, qx; pairs sorted by key would put crc32 first. The checksum is written
// as a signed number: 0x80000001 is 2147483649, and less 4294967296 that is -2147483647.
TEST(MessageLinks, EmbeddedImageNumbersAreSigned32BitInAFixedOrder)
{
    EXPECT_EQ(QXChatsLinkView::embeddedImageLinkWithSizeCrc32QxNumber(1024, 0x80000001u, 2001),
              QStringLiteral("qx-embedimg://size=1024&crc32=-2147483647&qx=2001"));
    EXPECT_EQ(QXChatsLinkView::embeddedImageLinkWithSizeCrc32QxNumber(5, 0xFFFFFFFFu, 7),
              QStringLiteral("qx-embedimg://size=5&crc32=-1&qx=7"));
    // 0x7FFFFFFF is the largest checksum that stays positive. Parsed values are text, hence the
    // comparison with a string.
    const QVariantMap params = QXChatsLinkView::paramsForLink(QXChatsLinkView::embeddedImageLinkWithSizeCrc32QxNumber(5, 0x7FFFFFFFu, 7));
    EXPECT_EQ(params.value(QStringLiteral("crc32")), QStringLiteral("2147483647"));
}

// A link without a picture of its own shows a drawn icon (a tile holding a chain link), not a
// thin line glyph that reads as a letter.
TEST(MessageLinks, TheDefaultLinkPictureIsADrawnIcon)
{
    qxInitResources();
    // Converting a null image gives a null image again, so a picture that was not found still
    // fails the assertion below.
    const QImage picture = ui::Image::imageNamed(QStringLiteral("default_link_gfx")).qImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(picture.isNull());
    int opaque = 0, white = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            // A comparison adds 1 or 0. White pixels must be opaque as well, so they are a part of
            // the opaque count and transparent white is not taken for the mark.
            opaque += colour.alpha() > 200;
            white += colour.alpha() > 200 && colour.lightness() > 230;
        }
    // For a picture of 40 by 40 the area is 1600: more than 1200 pixels must be opaque and more
    // than 80 of them white.
    const int area = picture.width() * picture.height();
    EXPECT_GT(opaque, area * 3 / 4) << "the icon fills its square";
    EXPECT_GT(white, area / 20) << "the mark stands out in white";
}

} // namespace
} // namespace chats_test
