#include "platform/media/XmlReader.h"
#include "platform/media/ZipArchive.h"
#include "tests/peer/web/ZipBuilder.h"

#include <gtest/gtest.h>

namespace {

TEST(ZipArchive, ReadsNamedEntriesInMemoryWithinTheirCaps)
{
    const QByteArray picture(300, 'p');
    const QByteArray zeros(4 * 1024 * 1024, '\0'); // a few KiB once deflated
    const QByteArray bytes = peer::ZipBuilder()
                                 .add("background.png", picture)
                                 .add("../../x", "climbs out")
                                 .add("/etc/absolute", "rooted")
                                 .add("bomb.png", zeros, true)
                                 .add("fill.png", picture, true)
                                 .build();
    const auto archive = media::ZipArchive::open(bytes);
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->entryNames(), (QStringList{"background.png", "../../x", "/etc/absolute", "bomb.png", "fill.png"}));

    struct Case {
        const char* name;
        qint64 maxStored;
        qint64 maxUnpacked;
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {"background.png", 1024, 1024, picture},
        {"fill.png", 1024, 1024, picture},          // deflated
        {"background.png", 299, 1024, std::nullopt}, // stored size over its cap
        {"fill.png", 1024, 299, std::nullopt},       // unpacks past its cap
        {"bomb.png", 512 * 1024, 512 * 1024, std::nullopt},
        {"BACKGROUND.PNG", 1024, 1024, std::nullopt}, // names match exactly
        {"missing.png", 1024, 1024, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(archive->readEntry(QString::fromLatin1(c.name), c.maxStored, c.maxUnpacked), c.expected)
            << c.name << " " << c.maxStored << " " << c.maxUnpacked;
}

TEST(ZipArchive, RefusesWhatIsNoArchiveAndDamagedEntries)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("<html>not a zip</html>"), QByteArray(22, '\0')})
        EXPECT_FALSE(media::ZipArchive::open(bytes)) << bytes.toStdString();

    QByteArray damaged = peer::ZipBuilder().add("a.png", QByteArray(100, 'a')).build();
    damaged[40] = 'b'; // inside the stored data: the checksum no longer matches
    const auto archive = media::ZipArchive::open(damaged);
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->readEntry("a.png", 1000, 1000));
}

TEST(XmlReader, ReportsElementsAndRefusesDoctypesAndOversizedDocuments)
{
    struct Case {
        QByteArray document;
        bool wellFormed;
        QStringList seen; // element names, each with its attributes "k=v" sorted
    };
    const Case cases[] = {
        {R"(<root><GiftInfo tooltip="a &amp; b" x="2"/></root>)", true, {"root", "GiftInfo tooltip=a & b x=2"}},
        {R"(<g:GiftInfo xmlns:g="urn:x" g:ref="Top"/>)", true, {"GiftInfo ref=Top"}},
        {"<a><b></a>", false, {"a", "b"}},
        {R"(<!DOCTYPE a [<!ENTITY e "boom">]><a v="&e;"/>)", false, {}},
        {R"(<!DOCTYPE a SYSTEM "http://127.0.0.1:1/dtd"><a/>)", false, {}},
        {R"(<a v="&undeclared;"/>)", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        QStringList seen;
        const bool ok = media::XmlReader::parse(c.document, [&seen](const QString& name, const QHash<QString, QString>& attributes) {
            QStringList pairs;
            for (auto it = attributes.begin(); it != attributes.end(); ++it)
                pairs << it.key() + '=' + it.value();
            pairs.sort();
            seen << (pairs.isEmpty() ? name : name + ' ' + pairs.join(' '));
        });
        EXPECT_EQ(ok, c.wellFormed) << c.document.toStdString();
        EXPECT_EQ(seen, c.seen) << c.document.toStdString();
    }

    const QByteArray big = "<a>" + QByteArray(100, 'x') + "</a>";
    EXPECT_FALSE(media::XmlReader::parse(big, [](const QString&, const QHash<QString, QString>&) {}, 50));
    EXPECT_TRUE(media::XmlReader::parse(big, [](const QString&, const QHash<QString, QString>&) {}, 200));
}

} // namespace
