// The settings kit: the description reader (on a small description with a child pane, a
// secure text field and class names), the property-list parser's refusals, the class registry
// and the value store.
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/settings/SettingsClassRegistry.h"
#include "platform/ui/settings/SettingsPropertyList.h"
#include "platform/ui/settings/SettingsReader.h"
#include "platform/ui/settings/SettingsSpecifierKeys.h"
#include "platform/ui/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using ui::SettingsReader;
using ui::SettingsSpecifier;

// Wraps a body in the XML declaration and the plist root element, so the descriptions below spell
// out just their contents. It adds no DOCTYPE; a case that needs one writes its whole document by
// hand.
QByteArray plist(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

// Googletest builds a new fixture for each test, so every test starts with an empty temporary
// folder of its own, deleted together with the fixture.
class SettingsKitTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works with a folder that
    // could not be created.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // The registry is reached through static calls and outlives the fixture. Cleaning up here
    // rather than at the end of the test body also covers a body left early by a failed ASSERT. It
    // runs after tests that registered nothing too, so removing an absent name has to be harmless.
    void TearDown() override { ui::SettingsClassRegistry::unregisterClass(QStringLiteral("KnownPane")); }

    // The name includes the extension, unlike the names given to SettingsReader. A failed ASSERT
    // leaves just this helper: the test is marked as failed but its body carries on. The file is
    // closed, and so flushed, when `file` goes out of scope, which lets a reader built afterwards
    // see the whole content.
    void write(const QString& name, const QByteArray& content)
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir folder;
};

// A root description: a setting before any group, two groups (the second with a footer),
// a child pane naming an unknown class, one naming a registered class, a secure text field.
const QByteArray kRoot = plist(R"(<dict><key>PreferenceSpecifiers</key><array>
  <dict><key>Type</key><string>PSTitleValueSpecifier</string><key>Title</key><string>Wersja</string>
        <key>Key</key><string>version</string><key>DefaultValue</key><string>1.0</string></dict>
  <dict><key>Type</key><string>PSGroupSpecifier</string><key>Title</key><string>Konto</string>
        <key>Key</key><string>account</string></dict>
  <dict><key>Type</key><string>PSTextFieldSpecifier</string><key>Title</key><string>Hasło</string>
        <key>Key</key><string>password</string><key>IsSecure</key><true/>
        <key>KeyboardType</key><string>EmailAddress</string>
        <key>AutocapitalizationType</key><string>None</string>
        <key>AutocorrectionType</key><string>No</string></dict>
  <dict><key>Type</key><string>PSChildPaneSpecifier</string><key>Title</key><string>Więcej</string>
        <key>File</key><string>More</string><key>ViewControllerClass</key><string>NoSuchClass</string></dict>
  <dict><key>Type</key><string>PSChildPaneSpecifier</string><key>Title</key><string>Własny</string>
        <key>Key</key><string>own</string><key>ViewControllerClass</key><string>KnownPane</string>
        <key>ButtonClass</key><string>NoSuchClass</string></dict>
  <dict><key>Type</key><string>PSGroupSpecifier</string><key>Title</key><string>Dźwięk &amp; obraz</string>
        <key>FooterText</key><string>Na dole</string></dict>
  <dict><key>Type</key><string>PSSliderSpecifier</string><key>Key</key><string>volume</string>
        <key>MinimumValue</key><integer>-2</integer><key>MaximumValue</key><real>7.5</real>
        <key>MinimumValueImage</key><string>quiet.png</string>
        <key>MaximumValueImage</key><string>../../etc/passwd</string></dict>
  <dict><key>Type</key><string>PSToggleSwitchSpecifier</string><key>Key</key><string>mode</string>
        <key>TrueValue</key><string>on-air</string><key>FalseValue</key><integer>0</integer>
        <key>DefaultValue</key><string>on-air</string></dict>
</array></dict>)");

// The lists are uneven on purpose: three values but two titles, so the value 3 has no title. The
// default is the integer 2 while the list holds it as a real, so finding it takes a comparison by
// value and not by type.
const QByteArray kMore = plist(R"(<dict><key>PreferenceSpecifiers</key><array>
  <dict><key>Type</key><string>PSMultiValueSpecifier</string><key>Title</key><string>Kolor</string>
        <key>Key</key><string>colour</string><key>DefaultValue</key><integer>2</integer>
        <key>Values</key><array><integer>1</integer><real>2</real><integer>3</integer></array>
        <key>Titles</key><array><string>Czerwony</string><string>Zielony</string></array></dict>
</array></dict>)");

TEST_F(SettingsKitTest, ReadsSectionsSettingsAndAChildPane)
{
    write(QStringLiteral("Root.plist"), kRoot);
    write(QStringLiteral("More.plist"), kMore);
    // KnownPane has to be registered for its name to survive in the specifier checked below;
    // NoSuchClass stays unregistered as the counterpart. The test looks at the class name alone
    // and never asks for the pane itself.
    ui::SettingsClassRegistry::registerViewControllerClass(
        QStringLiteral("KnownPane"), [](const QString&, const QString&, const QString&) {
            return std::make_shared<ui::ViewController>();
        });
    const SettingsReader reader(QStringLiteral("Root"), folder.path());
    EXPECT_TRUE(reader.error().isEmpty()) << reader.error().toStdString();

    // The version row precedes every group and forms section 0; the two group entries open
    // sections 1 and 2.
    ASSERT_EQ(reader.numberOfSections(), 3);
    EXPECT_EQ(reader.titleForSection(0), QString()) << "settings before a group form an untitled section";
    EXPECT_EQ(reader.numberOfRowsForSection(0), 1);
    EXPECT_EQ(reader.titleForSection(1), QStringLiteral("Konto"));
    EXPECT_EQ(reader.keyForSection(1), QStringLiteral("account"));
    // The password field and the two child panes; the group entry itself is not counted as a row.
    EXPECT_EQ(reader.numberOfRowsForSection(1), 3);
    EXPECT_EQ(reader.titleForSection(2), QStringLiteral("Dźwięk & obraz"));
    EXPECT_EQ(reader.footerTextForSection(2), QStringLiteral("Na dole"));
    // Section 3 is one past the last. Out-of-range queries answer with an empty result instead of
    // failing: no rows here, and a specifier without a type for row 5 of a three-row section
    // below.
    EXPECT_EQ(reader.numberOfRowsForSection(3), 0);
    EXPECT_EQ(reader.specifierForIndexPath(ui::IndexPath(5, 1)).type(), QString());

    const SettingsSpecifier password = reader.specifierForKey(QStringLiteral("password"));
    // IndexPath takes the row first and then the section: the password is row 0 of section 1.
    EXPECT_EQ(reader.indexPathForKey(QStringLiteral("password")), ui::IndexPath(0, 1));
    EXPECT_EQ(password.type(), ui::kSettingsTextFieldSpecifier);
    EXPECT_TRUE(password.isSecure());
    EXPECT_EQ(password.keyboardType(), ui::KeyboardType::EmailAddress);
    EXPECT_EQ(password.autocapitalizationType(), ui::TextAutocapitalizationType::None);
    EXPECT_EQ(password.autocorrectionType(), ui::TextAutocorrectionType::No);

    // This pane has no Key in the description, so it can be fetched by its position but not with
    // specifierForKey.
    const SettingsSpecifier unknown = reader.specifierForIndexPath(ui::IndexPath(1, 1));
    EXPECT_EQ(unknown.viewControllerClass(), QString()) << "an unknown class counts as absent";
    EXPECT_EQ(unknown.file(), QStringLiteral("More"));
    const SettingsSpecifier known = reader.specifierForKey(QStringLiteral("own"));
    EXPECT_EQ(known.viewControllerClass(), QStringLiteral("KnownPane"));
    EXPECT_EQ(known.buttonClass(), QString());

    const SettingsSpecifier volume = reader.specifierForKey(QStringLiteral("volume"));
    EXPECT_FLOAT_EQ(volume.minimumValue(), -2);
    EXPECT_FLOAT_EQ(volume.maximumValue(), 7.5);
    // The image name is resolved against the description's folder. No quiet.png is ever written,
    // so the path comes back whether or not the file exists.
    EXPECT_EQ(reader.pathForImageNamed(volume.minimumValueImage()), folder.filePath(QStringLiteral("quiet.png")));
    EXPECT_EQ(reader.pathForImageNamed(volume.maximumValueImage()), QString()) << "names that leave the folder";

    // The child pane's own description, with numbers compared by value and a missing title.
    const SettingsReader child(unknown.file(), folder.path());
    const SettingsSpecifier colour = child.specifierForKey(QStringLiteral("colour"));
    // With the values 1, 2.0 and 3, the number 2 is found at index 1, and the same index in the
    // titles gives "Zielony". The value 3 sits at index 2, past the end of the two titles, hence
    // the empty text below.
    EXPECT_EQ(colour.indexOfValue(2), 1) << "the integer 2 is the listed real 2";
    EXPECT_EQ(colour.titleForValue(QVariant()), QStringLiteral("Zielony")) << "no value: the default's title";
    EXPECT_EQ(colour.titleForValue(3), QString()) << "a value without a title";
    EXPECT_EQ(colour.titleForValue(QStringLiteral("2")), QString()) << "a text is not a number";
}

TEST_F(SettingsKitTest, ASwitchReadsItsOwnTrueAndFalseValues)
{
    write(QStringLiteral("Root.plist"), kRoot);
    // The reader is a temporary that is gone after this statement, so the specifier has to work
    // without it.
    const SettingsSpecifier mode = SettingsReader(QStringLiteral("Root"), folder.path()).specifierForKey(QStringLiteral("mode"));
    const struct {
        QVariant stored;
        bool on;
    } cases[] = {
        {QVariant(), true},                    // nothing stored: the default, which is the true value
        {QStringLiteral("on-air"), true},      // the true value
        {0, false},                            // the false value
        {QStringLiteral("off-air"), false},    // neither: read as a boolean
        {true, true},
        {QStringLiteral("YES"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mode.boolForValue(c.stored), c.on) << c.stored.toString().toStdString();
}

TEST_F(SettingsKitTest, DescriptionsThatAreNotReadAreEmpty)
{
    // Each document is refused for a different reason, and `why` is a fragment that the error
    // message must contain, in any letter case. `name` doubles as the file name and the label of a
    // failure.
    const struct {
        const char* name;
        QByteArray content;
        const char* why;
    } cases[] = {
        {"entity", "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x \"boom\">]><plist><dict><key>PreferenceSpecifiers</key>"
                   "<array><dict><key>Title</key><string>&x;</string></dict></array></dict></plist>",
         "declarations"},
        {"external", "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><plist><string>&x;</string></plist>",
         "declarations"},
        {"broken", plist("<dict><key>PreferenceSpecifiers</key><array>"), "not well-formed"},
        {"notplist", "<?xml version=\"1.0\"?><html/>", "not a property list"},
        {"nospecifiers", plist("<dict><key>Other</key><array/></dict>"), "lists no settings"},
        {"keyless", plist("<dict><string>a</string></dict>"), "<key>"},
        {"twovalues", plist("<dict/><dict/>"), "more than one"},
        {"badnumber", plist("<integer>12a</integer>"), "not an integer"},
    };
    for (const auto& c : cases) {
        // The extension is added for the file alone; the reader gets the bare name and appends it
        // itself.
        write(QString::fromLatin1(c.name) + QStringLiteral(".plist"), c.content);
        const SettingsReader reader(QString::fromLatin1(c.name), folder.path());
        // A refused description does not throw: the reader is built with no sections, and the
        // reason is left in error().
        EXPECT_EQ(reader.numberOfSections(), 0) << c.name;
        EXPECT_TRUE(reader.error().contains(QLatin1String(c.why), Qt::CaseInsensitive))
            << c.name << ": " << reader.error().toStdString();
    }
    const SettingsReader outside(QStringLiteral("../Root"), folder.path());
    EXPECT_EQ(outside.numberOfSections(), 0);
    EXPECT_FALSE(SettingsReader(QStringLiteral("Missing"), folder.path()).error().isEmpty());
}

TEST_F(SettingsKitTest, PropertyListValuesOfEveryKind)
{
    // The spaces around 42 have to be ignored, the escaped text and the CDATA section joined into
    // one string, and the base64 data decoded across its line break.
    const std::optional<QVariant> value = ui::readSettingsPropertyList(plist(R"(<dict>
        <key>t</key><true/><key>f</key><false/><key>i</key><integer> 42 </integer><key>r</key><real>-0.5</real>
        <key>s</key><string>a &lt;b&gt; <![CDATA[c&d]]></string><key>d</key><data>aGVs
        bG8=</data><key>when</key><date>2026-01-02T03:04:05Z</date><key>a</key><array><string/><dict/></array>
        <!-- a comment --></dict>)"));
    // Fatal, because the next line dereferences the optional, which is undefined when it is empty.
    ASSERT_TRUE(value.has_value());
    const QVariantMap map = value->toMap();
    EXPECT_EQ(map.value(QStringLiteral("t")), QVariant(true));
    EXPECT_EQ(map.value(QStringLiteral("f")), QVariant(false));
    EXPECT_EQ(map.value(QStringLiteral("i")).toLongLong(), 42);
    EXPECT_EQ(map.value(QStringLiteral("r")).toDouble(), -0.5);
    EXPECT_EQ(map.value(QStringLiteral("s")).toString(), QStringLiteral("a <b> c&d"));
    EXPECT_EQ(map.value(QStringLiteral("d")).toByteArray(), QByteArray("hello"));
    // The trailing Z means UTC. Without Qt::UTC the expected value would be in local time, and the
    // result would depend on the machine's time zone.
    EXPECT_EQ(map.value(QStringLiteral("when")).toDateTime(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // The empty string and the empty dictionary both count as elements.
    EXPECT_EQ(map.value(QStringLiteral("a")).toList().size(), 2);

    // The 200 opening and closing tags balance, so the document is well-formed and its depth is
    // the one reason left to refuse it.
    QByteArray deep;
    for (int i = 0; i < 200; ++i)
        deep += "<array>";
    for (int i = 0; i < 200; ++i)
        deep += "</array>";
    QString error;
    EXPECT_FALSE(ui::readSettingsPropertyList(plist(deep), &error).has_value());
    EXPECT_TRUE(error.contains(QLatin1String("deeply"))) << error.toStdString();
}

TEST_F(SettingsKitTest, TheStoreWritesAtOnceAndTakesInOtherWriters)
{
    const QString path = folder.filePath(QStringLiteral("test.defaults"));
    // The store shares this object, while the temporary UserDefaults built on the same path
    // further down play the part of other readers and writers of the file.
    auto defaults = std::make_shared<fnd::UserDefaults>(path);
    defaults->registerDefaults({{QStringLiteral("registered"), 5}});
    ui::SettingsStore store(defaults);
    int announced = 0;
    // Declared after `announced`, which the callback captures by reference, so it is destroyed
    // before the counter.
    fnd::ObserverRegistration observation(
        fnd::NotificationCenter::defaultCenter(),
        fnd::NotificationCenter::defaultCenter().addObserver(fnd::UserDefaultsDidChangeNotification, defaults.get(),
                                                             [&](const fnd::Notification&) { ++announced; }));
    EXPECT_EQ(store.objectForKey(QStringLiteral("registered")).toInt(), 5);
    store.setFloatForKey(0.25f, QStringLiteral("volume"));
    // No event loop runs in between, so the notification has to arrive before the setter returns,
    // and once per write.
    EXPECT_EQ(announced, 1);
    // A new object on the same path knows just what is in the file, so finding 0.25 proves the
    // setter wrote it there.
    EXPECT_FLOAT_EQ(fnd::UserDefaults(path).objectForKey(QStringLiteral("volume")).toFloat(), 0.25f)
        << "on disk before any synchronisation";

    fnd::UserDefaults(path).setObjectForKey(QStringLiteral("elsewhere"), QStringLiteral("other"));
    // This check must come before synchronize(): the store still answers from what it has loaded
    // and does not see the other writer's key until it takes the file in again.
    EXPECT_FALSE(store.objectForKey(QStringLiteral("other")).isValid());
    EXPECT_TRUE(store.synchronize());
    EXPECT_EQ(store.objectForKey(QStringLiteral("other")).toString(), QStringLiteral("elsewhere"));
}

} // namespace
