/*
 * Exercises the zip reader, the XML reader and the XML writer on data built in memory. Archives
 * come from ZipBuilder and are read entry by entry or in one pass, with limits given by the
 * caller. XML is pushed through parse, which calls back as it meets elements and text; the tests
 * gather those calls and compare them, along with the returned verdict, to a table. The last test
 * joins the two XML halves by parsing what the writer produced.
 */
#include "platform/media/XmlReader.h"
#include "platform/media/XmlWriter.h"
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
    // Names come back as they were added and in that order, even those that climb or start at the
    // root. Here a name is only a key for looking up bytes.
    EXPECT_EQ(archive->entryNames(), (QStringList{"background.png", "../../x", "/etc/absolute", "bomb.png", "fill.png"}));

    struct Case {
        const char* name;
        // maxStored bounds the bytes as they lie in the archive, maxUnpacked the bytes after
        // inflating. An entry must fit both.
        qint64 maxStored;
        qint64 maxUnpacked;
        std::optional<QByteArray> expected;
    };
    // The picture is 300 bytes, so a cap of 299 is one too few: on the stored size for the plain
    // entry, on the output for the deflated one. The bomb passes its stored cap easily, but its 4
    // MiB of output runs past 512 KiB.
    const Case cases[] = {
        {"background.png", 1024, 1024, picture},
        {"fill.png", 1024, 1024, picture},          // deflated
        {"background.png", 299, 1024, std::nullopt}, // stored size over its cap
        {"fill.png", 1024, 299, std::nullopt},       // unpacks past its cap
        {"bomb.png", 512 * 1024, 512 * 1024, std::nullopt},
        {"BACKGROUND.PNG", 1024, 1024, std::nullopt}, // names match exactly
        {"missing.png", 1024, 1024, std::nullopt},
    };
    // A refusal is an optional without a value, which does not compare equal to an entry that
    // merely has no bytes.
    for (const Case& c : cases)
        EXPECT_EQ(archive->readEntry(QString::fromLatin1(c.name), c.maxStored, c.maxUnpacked), c.expected)
            << c.name << " " << c.maxStored << " " << c.maxUnpacked;
}

TEST(ZipArchive, RefusesWhatIsNoArchiveAndDamagedEntries)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("<html>not a zip</html>"), QByteArray(22, '\0')})
        EXPECT_FALSE(media::ZipArchive::open(bytes)) << bytes.toStdString();

    QByteArray damaged = peer::ZipBuilder().add("a.png", QByteArray(100, 'a')).build();
    // A local header takes 30 bytes and the name "a.png" 5 more, so without extra fields the data
    // starts at 35 and index 40 is its sixth byte.
    damaged[40] = 'b'; // inside the stored data: the checksum no longer matches
    const auto archive = media::ZipArchive::open(damaged);
    // Opening still succeeds, as the damage shows only when the entry itself is read.
    ASSERT_TRUE(archive);
    EXPECT_FALSE(archive->readEntry("a.png", 1000, 1000));
}

TEST(ZipArchive, DescribesEntriesAndReadsThemInOnePassWithTheirCaps)
{
    const QByteArray zeros(1024 * 1024, '\0');
    const QByteArray bytes = peer::ZipBuilder()
                                 .add("menu/", {})
                                 .add("menu/a.png", "abc", true)
                                 .addLink("menu/etc", "/etc")
                                 .add("bomb.bin", zeros, true)
                                 .build();
    const auto archive = media::ZipArchive::open(bytes);
    ASSERT_TRUE(archive);
    const auto entries = archive->entries();
    // The loop below uses one index for both lists, so their lengths must agree before it runs.
    ASSERT_EQ(entries.size(), 4u);
    struct Case {
        const char* name;
        bool directory;
        bool link;
        qint64 size;
    };
    // A link keeps its target as its data, hence the size 4 for "/etc". The directory is listed
    // too, with no data.
    const Case cases[] = {{"menu/", true, false, 0}, {"menu/a.png", false, false, 3}, {"menu/etc", false, true, 4},
                          {"bomb.bin", false, false, zeros.size()}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, QString::fromLatin1(cases[i].name));
        EXPECT_TRUE(entries[i].nameComplete);
        EXPECT_EQ(entries[i].directory, cases[i].directory) << cases[i].name;
        EXPECT_EQ(entries[i].link, cases[i].link) << cases[i].name;
        EXPECT_FALSE(entries[i].special);
        EXPECT_FALSE(entries[i].encrypted);
        EXPECT_EQ(entries[i].size, cases[i].size) << cases[i].name;
    }

    // Each entry's cap is asked for; one past its cap comes without bytes.
    QStringList seen;
    // The cap grows with the stored size, and the 16 leaves room for entries that store next to
    // nothing. The link gets 4 * 100 + 16 = 416 bytes, plenty for its 4. The megabyte of zeros
    // shrinks roughly a thousandfold, so a hundred times its stored size falls far short of it.
    EXPECT_TRUE(archive->readEntries([](const auto& entry) { return entry.storedSize * 100 + 16; },
                                     [&](const auto& entry, std::optional<QByteArray> data) {
                                         seen << entry.name + (data ? QStringLiteral("=") + QString::fromLatin1(*data)
                                                                    : QStringLiteral(" refused"));
                                         // True asks for the next entry. A refused entry does not
                                         // end the pass or turn its result false: the visitor
                                         // hears of it and the pass goes on.
                                         return true;
                                     }));
    EXPECT_EQ(seen, (QStringList{"menu/=", "menu/a.png=abc", "menu/etc=/etc", "bomb.bin refused"}));
    // A visit that stops the pass.
    int visits = 0;
    // The cap of 1 GiB lets each entry through, so only the visitor can end this pass. It answers
    // true on the first visit (1 < 2) and false on the second, leaving the last two entries
    // unvisited.
    EXPECT_FALSE(archive->readEntries([](const auto&) { return qint64(1) << 30; },
                                      [&](const auto&, std::optional<QByteArray>) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);
}

TEST(XmlReader, ReportsElementsAndRefusesDoctypesAndOversizedDocuments)
{
    struct Case {
        QByteArray document;
        bool wellFormed;
        QStringList seen; // element names, each with its attributes "k=v" sorted
    };
    // Prefixes are dropped from element and attribute names, and the xmlns declaration is not
    // reported as an attribute. In the row with the unclosed b, both elements are reported before
    // the error is met, so a caller can rely on what it collected only after parse returns true.
    // The doctype rows report nothing at all.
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
            // QHash iterates in no fixed order, so the pairs are sorted to make the comparison
            // stable.
            pairs.sort();
            seen << (pairs.isEmpty() ? name : name + ' ' + pairs.join(' '));
        });
        EXPECT_EQ(ok, c.wellFormed) << c.document.toStdString();
        EXPECT_EQ(seen, c.seen) << c.document.toStdString();
    }

    // The document is 3 + 100 + 4 = 107 bytes long: over a limit of 50, under one of 200.
    const QByteArray big = "<a>" + QByteArray(100, 'x') + "</a>";
    EXPECT_FALSE(media::XmlReader::parse(big, [](const QString&, const QHash<QString, QString>&) {}, 50));
    EXPECT_TRUE(media::XmlReader::parse(big, [](const QString&, const QHash<QString, QString>&) {}, 200));
}

TEST(XmlReader, ReportsTextAndEndsInDocumentOrder)
{
    struct Case {
        QByteArray document;
        bool wellFormed;
        QString events; // "<name", "'text'", ">name", joined
    };
    // In the first row plain text, CDATA and an entity follow each other with no tag between them,
    // so they form a single run, x<y>&z. Whitespace between tags is reported as text too, as the
    // second row shows.
    const Case cases[] = {
        {"<a>x<![CDATA[<y>]]>&amp;z<b/>w</a>", true, "<a 'x<y>&z' <b >b 'w' >a"},
        {"<a>\n  <b>1</b>\n</a>", true, "<a '\n  ' <b '1' >b '\n' >a"},
        {R"(<!DOCTYPE a [<!ENTITY e "boom">]><a>&e;</a>)", false, ""},
        {"<a>&#x3c;&lt;</a>", true, "<a '<<' >a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document.toStdString());
        QStringList events;
        QString text;
        // The reader may deliver one run of text in several pieces. They are gathered in text and
        // turned into one event when a tag follows, so the table need not know where the pieces
        // were split.
        const auto flush = [&] {
            if (!text.isEmpty())
                events << QLatin1Char('\'') + text + QLatin1Char('\'');
            text.clear();
        };
        media::XmlReader::Handlers handlers;
        handlers.startElement = [&](const QString& name, const QHash<QString, QString>&) {
            // Pending text came before this tag, so it has to be written out first or the order of
            // events would be wrong. The end handler does the same, which also covers the last
            // text before the root closes.
            flush();
            events << QLatin1Char('<') + name;
        };
        handlers.characters = [&](const QString& piece) { text += piece; };
        handlers.endElement = [&](const QString& name) {
            flush();
            events << QLatin1Char('>') + name;
        };
        EXPECT_EQ(media::XmlReader::parse(c.document, handlers), c.wellFormed);
        EXPECT_EQ(events.join(QLatin1Char(' ')), c.events);
    }
}

TEST(XmlWriter, WritesUtf8WithTheSerialisersEscapes)
{
    media::XmlWriter writer(QStringLiteral("root"));
    const auto child = writer.addChild(writer.root(), QStringLiteral("child"));
    writer.setAttribute(child, QStringLiteral("v"), QStringLiteral("a\"b<&>zó"));
    // Holds the awkward cases for text: markup characters, the sequence ]]> and something that
    // already looks like an entity. The last must be escaped again, to &amp;amp;, or it would read
    // back as a lone ampersand.
    writer.addText(child, QStringLiteral("1 < 2 & 3 > 2 ]]> &amp; ź"));
    writer.addChild(writer.root(), QStringLiteral("empty"));
    const QByteArray document = writer.serialized();
    // The comparison is byte for byte, so it also fixes the layout: a line break after the
    // declaration and after the root, none between elements, and a short tag for the element
    // without content.
    EXPECT_EQ(document, QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<root><child v=\"a&quot;b&lt;&amp;&gt;zó\">1 &lt; 2 &amp; 3 &gt; 2 ]]&gt; &amp;amp; ź</child>"
                                   "<empty/></root>\n"));

    // What it writes reads back as it was given.
    QString read;
    QHash<QString, QString> attributes;
    media::XmlReader::Handlers handlers;
    handlers.startElement = [&](const QString& name, const QHash<QString, QString>& given) {
        if (name == QLatin1String("child"))
            attributes = given;
    };
    // Collects text from the whole document. That equals the child's text because no other element
    // has any and the writer puts no whitespace between elements.
    handlers.characters = [&](const QString& piece) { read += piece; };
    ASSERT_TRUE(media::XmlReader::parse(document, handlers));
    EXPECT_EQ(read, QStringLiteral("1 < 2 & 3 > 2 ]]> &amp; ź"));
    EXPECT_EQ(attributes.value(QStringLiteral("v")), QStringLiteral("a\"b<&>zó"));
}

} // namespace
