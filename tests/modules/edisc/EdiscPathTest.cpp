// E-disc paths and file entries: parsing "drive:" texts slot by slot, the text forms, containment,
// equality, the derived paths and the typed accessors of file entries.
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscPath.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// The four parsed slots; "~" stands for an absent field.
QString shown(const QString& field)
{
    // Qt compares a null QString as equal to an empty one, so without this mapping an expectation
    // could not tell an absent field from one that was parsed as empty.
    return field.isNull() ? QStringLiteral("~") : field;
}

TEST(EdiscPathTest, DriveTextsAreParsedSlotBySlot)
{
    struct Case {
        const char* text;
        const char* nameSlot;
        const char* operation;
        const char* scope;
        const char* path;
        const char* url;
    };
    // The incoming text counts as unescaped: "%41%" is not decoded but escaped again to
    // "%2541%25", and the comma of "b,c" becomes "%2C". Doubled and trailing slashes vanish from
    // the path. With the slot "share,12" no scope is cut out, so "dir" already starts the path;
    // with "user,77" the third part, "friends", is the scope.
    const Case cases[] = {
        {"drive:/me/file/user/a b/", "me", "file", "user", "/a%20b", "me/file/user/a%20b"},
        {"drive:/share,12/file/dir/x", "share,12", "file", "", "/dir/x", "share,12/file/dir/x"},
        {"drive://me/file/user/a", "", "me", "file", "/user/a", "me/file/user/a"},
        {"drive:/me", "me", "file", "~", "~", "me/file"},
        {"no slash at all", "~", "file", "~", "~", "file"},
        {"drive:/me/", "me", "", "~", "~", "me"},
        {"drive:/me/file/", "me", "file", "", "/", "me/file"},
        {"drive:/me/file/user", "me", "file", "user", "/", "me/file/user"},
        {"qx-edisc://x?folder=drive:/user,77/file/friends//a//b,c/", "user,77", "file", "friends", "/a/b%2Cc",
         "user,77/file/friends/a/b%2Cc"},
        {"drive:/me/file/user/%41%", "me", "file", "user", "/%2541%25", "me/file/user/%2541%25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QXEdiscPath path = QXEdiscPath::pathForURLString(QString::fromUtf8(c.text));
        EXPECT_EQ(shown(path.nameSlot()), QString::fromUtf8(c.nameSlot));
        EXPECT_EQ(shown(path.operation()), QString::fromUtf8(c.operation));
        EXPECT_EQ(shown(path.scope()), QString::fromUtf8(c.scope));
        EXPECT_EQ(shown(path.path()), QString::fromUtf8(c.path));
        EXPECT_EQ(path.url(), QString::fromUtf8(c.url));
        // The absolute form parses back to the same place.
        const QXEdiscPath again = QXEdiscPath::pathForURLString(path.absoluteURL());
        // Three rows have no path at all and are left out of the round trip. In the others the
        // text must survive exactly, but a path with an empty name slot is excused from
        // isEqualTo(), because the same words may come back in different slots.
        if (!path.path().isNull()) {
            EXPECT_EQ(again.url(), path.url()) << path.absoluteURL().toStdString();
            EXPECT_TRUE(again.isEqualTo(path) || path.nameSlot().isEmpty());
        }
    }
}

// A path carries two addresses: url() is built from its slots, while actionURL() is built from the
// parent URL and the name it was reached by. For a path made by appending a name they agree; for a
// folder mode's root they differ, as "me/file/user" against "/" shows.
TEST(EdiscPathTest, FolderModesAndTheirChildren)
{
    const QXEdiscPath root = QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser);
    EXPECT_EQ(root.url(), QStringLiteral("me/file/user"));
    EXPECT_EQ(root.absoluteURL(), QStringLiteral("drive:/me/file/user/"));
    EXPECT_EQ(root.actionURL(), QStringLiteral("/"));
    EXPECT_TRUE(root.isUserFolder());
    EXPECT_TRUE(root.isUserFolderRoot());

    // Appending a name escapes it for path() and records the url() of the folder it was appended
    // to as the new parent URL.
    const QXEdiscPath child = root.pathByAppendingName(QStringLiteral("a b"));
    EXPECT_EQ(child.path(), QStringLiteral("/a%20b"));
    EXPECT_EQ(child.parentURL(), QStringLiteral("me/file/user"));
    EXPECT_EQ(child.url(), QStringLiteral("me/file/user/a%20b"));
    EXPECT_EQ(child.actionURL(), child.url());
    EXPECT_EQ(child.absoluteURL(), QStringLiteral("drive:/me/file/user/a b/"));
    // The two escaped forms start from different texts. escapedURL() escapes url(), where the
    // space is already "%20", and so ends in "a%2520b"; escapedAbsoluteURL() starts from the
    // unescaped absolute form and has a plain "a%20b".
    EXPECT_EQ(child.escapedURL(), QStringLiteral("me%2Ffile%2Fuser%2Fa%2520b"));
    EXPECT_EQ(child.escapedAbsoluteURL(), QStringLiteral("drive%3A%2Fme%2Ffile%2Fuser%2Fa%20b%2F"));
    EXPECT_EQ(child.description(), QStringLiteral("me/file/user/a%20b (me/file/user)"));

    // Replacing the last component keeps the parent URL and escapes the new name: "/a%20b/x"
    // becomes "/a%20b/c%2Cd.jpg", still under "me/file/user/a%20b". With a single component the
    // replacement lands directly below the root, so "/a%20b" turns into "/z".
    const QXEdiscPath renamed = child.pathByAppendingName(QStringLiteral("x")).pathByReplacingLastComponentWithName(QStringLiteral("c,d.jpg"));
    EXPECT_EQ(renamed.path(), QStringLiteral("/a%20b/c%2Cd.jpg"));
    EXPECT_EQ(renamed.parentURL(), QStringLiteral("me/file/user/a%20b"));
    EXPECT_EQ(renamed.actionURL(), QStringLiteral("me/file/user/a%20b/c%2Cd.jpg"));
    EXPECT_EQ(child.pathByReplacingLastComponentWithName(QStringLiteral("z")).path(), QStringLiteral("/z"));

    struct Mode {
        int mode;
        const char* scope;
        const char* parent;
    };
    // Mode 4 is a known mode whose scope and parent are empty, whereas 5 and -1 lie outside the
    // range and give absent strings. Modes 0 and 3 share the parent "/" although their scopes
    // differ, so the parent alone does not identify a mode.
    for (const Mode& m : {Mode{0, "user", "/"}, Mode{1, "outbox", "/outbox"}, Mode{2, "inbox", "/inbox"},
                          Mode{3, "friends", "/"}, Mode{4, "", ""}, Mode{5, "~", "~"}, Mode{-1, "~", "~"}}) {
        SCOPED_TRACE(m.mode);
        EXPECT_EQ(shown(QXEdiscPath::scopeForFolderMode(m.mode)), QString::fromUtf8(m.scope));
        EXPECT_EQ(shown(QXEdiscPath::parentURLForFolderMode(m.mode)), QString::fromUtf8(m.parent));
    }
}

// The two texts are joined with exactly one slash between them, runs of slashes inside the second
// shrink to one and a trailing slash is dropped: "" with "/a//b/" gives "/a/b". A result that
// consists of nothing but the slash keeps it, so "" with "/" stays "/".
TEST(EdiscPathTest, PathJoinCollapsesSlashes)
{
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
    };
    for (const Case& c : {Case{"drive:/", "me", "drive:/me"}, Case{"me/file/user", "/", "me/file/user"},
                          Case{"/", "a", "/a"}, Case{"", "/a//b/", "/a/b"}, Case{"x", "", "x"}, Case{"", "/", "/"}}) {
        EXPECT_EQ(QXEdiscPath::pathJoin(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), QString::fromUtf8(c.joined));
    }
}

TEST(EdiscPathTest, ContainmentAndEquality)
{
    // Builds paths that differ in nothing but the path text and, where asked, the name slot, so
    // each expectation below turns on a single difference.
    const auto at = [](const char* path, const char* slot = "me") {
        return QXEdiscPath::pathWithNameSlotScopePath(QString::fromUtf8(slot), QStringLiteral("user"), QString::fromUtf8(path));
    };
    // The answer is seen from the receiver: 1 when it contains the argument, 2 when the argument
    // contains it, 3 when both are the same place and 0 when they are unrelated. Swapping the two
    // sides therefore swaps 1 and 2.
    EXPECT_EQ(at("/a").checkContainment(at("/a/b")), 1);
    EXPECT_EQ(at("/a/b").checkContainment(at("/a")), 2);
    EXPECT_EQ(at("/a").checkContainment(at("/a")), 3);
    EXPECT_EQ(at("/a").checkContainment(at("/b")), 0);
    EXPECT_EQ(at("/a").checkContainment(at("/a", "user,5")), 0);
    EXPECT_EQ(at("/").checkContainment(at("/a")), 1);
    EXPECT_EQ(at("/a%20b").checkContainment(at("/a b")), 0) << "components compare as escaped texts";
    // The operation takes part in containment: the same slot, scope and path under "quota" are
    // unrelated to the file path.
    QXEdiscPath quota = at("/a");
    quota.setOperation(QStringLiteral("quota"));
    EXPECT_EQ(quota.checkContainment(at("/a")), 0);
    EXPECT_EQ(QXEdiscPath().checkContainment(QXEdiscPath()), 0) << "absent fields are unrelated";

    // Equality is looser than containment about the operation: it ignores operation, name and
    // parent URL. In return it compares the path text as it stands, so "/a" and "/a/" differ.
    QXEdiscPath other = at("/a");
    other.setParentURL(QStringLiteral("elsewhere"));
    other.setName(QStringLiteral("n"));
    other.setOperation(QStringLiteral("quota"));
    EXPECT_TRUE(at("/a").isEqualTo(other));
    EXPECT_FALSE(at("/a").isEqualTo(at("/a/")));
    // An absent scope makes a path unequal even to itself. Code that looks up a path with
    // isEqualTo() can find it only if its scope is at least an empty string.
    const QXEdiscPath noScope = QXEdiscPath::pathWithNameSlotScopePath(QStringLiteral("me"), QString(), QStringLiteral("/"));
    EXPECT_FALSE(noScope.isEqualTo(noScope));
}

// One path may answer several questions with yes, so each row lists the whole set and a test that
// begins to answer too much shows up as well. "/PubliczneStare" counts as public because the match
// is by prefix and not by whole component. The same public path under "user,5" is a friend's
// folder instead. The subtree tests leave out the root itself: "/" in the outbox gives "O" without
// "o".
TEST(EdiscPathTest, KindsOfFolder)
{
    struct Case {
        const char* slot;
        const char* scope;
        const char* path;
        const char* yes; // the tests that answer YES, in the order below
    };
    // P public, S share, o outbox subtree, O outbox, i inbox subtree, I inbox, r user root,
    // U user, F friends, f friends subtree, R friends root
    const Case cases[] = {
        {"me", "user", "/PubliczneStare", "PU"},
        {"me", "user", "/Publiczne", "PU"},
        {"me", "user", "/", "rU"},
        {"user,5", "user", "/Publiczne", "Ff"},
        {"share,3", "", "/x", "S"},
        {"user,5", "outbox", "/a", "oOFf"},
        {"me", "outbox", "/", "O"},
        {"me", "inbox", "/b", "iI"},
        {"me", "friends", "/", "FR"},
        {"user,9", "", "/", "F"},
    };
    for (const Case& c : cases) {
        const QXEdiscPath p = QXEdiscPath::pathWithNameSlotScopePath(QString::fromUtf8(c.slot), QString::fromUtf8(c.scope),
                                                                     QString::fromUtf8(c.path));
        QString yes;
        // The order of this table is part of the expectation, since the letters are collected in
        // it and compared as one string: a friend's outbox folder must give "oOFf", not the same
        // letters shuffled.
        const std::pair<char, bool> tests[] = {{'P', p.isPublicFolder()},       {'S', p.isShare()},
                                               {'o', p.isOutboxFolderSubtree()}, {'O', p.isOutboxFolder()},
                                               {'i', p.isInboxFolderSubtree()},  {'I', p.isInboxFolder()},
                                               {'r', p.isUserFolderRoot()},      {'U', p.isUserFolder()},
                                               {'F', p.isFriendsFolder()},       {'f', p.isFriendsFolderSubtree()},
                                               {'R', p.isFriendsFolderRoot()}};
        for (const auto& [letter, answer] : tests)
            if (answer)
                yes += QLatin1Char(letter);
        EXPECT_EQ(yes, QString::fromUtf8(c.yes)) << c.slot << " " << c.scope << " " << c.path;
    }
}

// Compares dictionaries and action URLs rather than using isEqualTo(), which ignores the parent
// URL and the name and would not notice if either were lost.
TEST(EdiscPathTest, DictionaryFormAndLinks)
{
    QXEdiscPath child = QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser).pathByAppendingName(QStringLiteral("a b"));
    const QXEdiscPath back = QXEdiscPath::pathFromDict(child.toDict());
    EXPECT_EQ(back.toDict(), child.toDict());
    EXPECT_EQ(back.actionURL(), child.actionURL());

    // pathFromDict() takes the dictionary as it is: a missing operation stays absent instead of
    // becoming "file", and an empty scope stays empty rather than absent. url() leaves both out,
    // which gives "me/a%20b".
    QVariantMap dict = child.toDict();
    dict.remove(QStringLiteral("operation"));
    dict.insert(QStringLiteral("scope"), QStringLiteral(""));
    const QXEdiscPath withoutOperation = QXEdiscPath::pathFromDict(dict);
    EXPECT_TRUE(withoutOperation.operation().isNull());
    EXPECT_FALSE(withoutOperation.scope().isNull());
    EXPECT_EQ(withoutOperation.url(), QStringLiteral("me/a%20b"));

    const QXEdiscPath folder = QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser).pathByAppendingName(QStringLiteral("Dokumenty"));
    // A link leads to one place and lies in another. Slot and path of the new path come from the
    // symlink metadata, so url() names the target in the share, while actionURL() still names the
    // link in its folder. An action on the link must use the second.
    QVariantMap link;
    QXEDiscFile::setName(link, QStringLiteral("od Ani"));
    QXEDiscFile::setEntryType(link, QStringLiteral("symlink"));
    QXEDiscFile::setSymlinkMetadata(link, {{QStringLiteral("name_slot"), QStringLiteral("share,12")},
                                           {QStringLiteral("path"), QStringLiteral("/x%20y")}});
    const QXEdiscPath target = folder.pathByAppendingFile(link);
    EXPECT_EQ(target.url(), QStringLiteral("share,12/file/x%20y"));
    EXPECT_EQ(target.actionURL(), QStringLiteral("me/file/user/Dokumenty/od%20Ani"));
    // Without a path in its metadata a link leads to the root of the share. The scope must come
    // out empty and not absent, or the result would not even be equal to itself.
    link.insert(QXEDiscFile::kSymlinkMetadataKey, QVariantMap{{QStringLiteral("name_slot"), QStringLiteral("share,12")}});
    const QXEdiscPath toRoot = folder.pathByAppendingFile(link);
    EXPECT_EQ(toRoot.path(), QStringLiteral("/"));
    EXPECT_TRUE(toRoot.scope().isEmpty() && !toRoot.scope().isNull());
    EXPECT_EQ(toRoot.actionURL(), target.actionURL());
    QVariantMap file{{QStringLiteral("name"), QStringLiteral("p.jpg")}, {QStringLiteral("node_type"), QStringLiteral("file")}};
    EXPECT_EQ(folder.pathByAppendingFile(file).url(), QStringLiteral("me/file/user/Dokumenty/p.jpg"));
}

// File entries are plain variant maps, and the accessors decide what missing or malformed values
// mean: an entry without a size, or with one that is no number, reads as 0 bytes.
TEST(EdiscFileEntryTest, TypedAccessors)
{
    QVariantMap entry;
    EXPECT_EQ(QXEDiscFile::fileSize(entry), 0u);
    // The text's prefix chooses the number base, as in C: "0x10" is 16 and "010" is octal 8, not
    // ten.
    for (const auto& [text, size] : {std::pair{"1234", 1234ull}, std::pair{"0x10", 16ull}, std::pair{"010", 8ull},
                                     std::pair{"x", 0ull}}) {
        entry.insert(QXEDiscFile::kFileSizeKey, QString::fromUtf8(text));
        EXPECT_EQ(QXEDiscFile::fileSize(entry), size) << text;
    }
    // The largest 64-bit value would be lost in a signed integer or rounded in a double, so this
    // pins the full unsigned range.
    QXEDiscFile::setFileSize(entry, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(QXEDiscFile::fileSize(entry), std::numeric_limits<std::uint64_t>::max());

    // The part up to the comma is cut off only once the entry has a sender; without one,
    // "17,foto.jpg" is an ordinary file name. A display name set explicitly wins over both, and
    // setting a null name leaves the old name in place.
    QVariantMap ticketFile{{QStringLiteral("name"), QStringLiteral("17,foto.jpg")}};
    EXPECT_EQ(QXEDiscFile::displayName(ticketFile), QStringLiteral("17,foto.jpg"));
    ticketFile.insert(QXEDiscFile::kSenderKey, QStringLiteral("1000"));
    EXPECT_EQ(QXEDiscFile::displayName(ticketFile), QStringLiteral("foto.jpg"));
    QXEDiscFile::setDisplayName(ticketFile, QStringLiteral("shown"));
    EXPECT_EQ(QXEDiscFile::displayName(ticketFile), QStringLiteral("shown"));
    QXEDiscFile::setName(ticketFile, QString());
    EXPECT_EQ(QXEDiscFile::name(ticketFile), QStringLiteral("17,foto.jpg"));

    const auto typed = [](const char* type) { return QVariantMap{{QStringLiteral("node_type"), QString::fromUtf8(type)}}; };
    // A symlink also counts as a folder, so code that treats links separately has to ask
    // isSymlink() before isFolder() settles the matter.
    EXPECT_TRUE(QXEDiscFile::isFolder(typed("symlink")) && QXEDiscFile::isSymlink(typed("symlink")));
    EXPECT_TRUE(QXEDiscFile::isFolder(typed("folder")) && !QXEDiscFile::isSymlink(typed("folder")));
    EXPECT_FALSE(QXEDiscFile::isFolder(typed("file")) || QXEDiscFile::isSymlink(typed("file")));

    const QVariantMap flagged{{QStringLiteral("flags"), QVariantList{QStringLiteral("friends"), QStringLiteral("public")}}};
    EXPECT_TRUE(QXEDiscFile::isPublicFolder(flagged) && QXEDiscFile::isForFriendsFolder(flagged));
    EXPECT_FALSE(QXEDiscFile::isPublicFolder({}) || QXEDiscFile::isForFriendsFolder({}));

    QVariantMap metadata{{QStringLiteral("name_slot"), QStringLiteral("me")}};
    QXEDiscFile::setSymlinkMetadata(entry, metadata);
    metadata.insert(QStringLiteral("path"), QStringLiteral("/changed"));
    EXPECT_FALSE(QXEDiscFile::symlinkMetadata(entry).contains(QStringLiteral("path"))) << "the entry keeps its own copy";
}

// The factory fills the entry in the order name, path, type, node id and stops at the first absent
// value. A missing node id costs one key of four, but a missing path also drops the type and the
// node id after it and leaves the name alone.
TEST(EdiscFileEntryTest, FactoriesAndThePath)
{
    const QXEdiscPath root = QXEdiscPath::pathForFolderMode(QXEdiscFolderModeFriends);
    const QVariantMap full = QXEDiscFile::dictionaryWithNamePathTypeNodeId(QStringLiteral("Ania"), root, QStringLiteral("folder"),
                                                                          QStringLiteral("-3"));
    EXPECT_EQ(full.size(), 4);
    const QVariantMap withoutNode =
        QXEDiscFile::dictionaryWithNamePathTypeNodeId(QStringLiteral("Ania"), root, QStringLiteral("folder"), QVariant());
    EXPECT_EQ(withoutNode.size(), 3);
    EXPECT_EQ(QXEDiscFile::dictionaryWithNamePathTypeNodeId(QStringLiteral("Ania"), std::nullopt, QStringLiteral("folder"),
                                                            QStringLiteral("1"))
                  .size(),
              1) << "an absent value ends the list";

    QVariantMap entry = QXEDiscFile::dictionaryWithPath(root);
    ASSERT_TRUE(QXEDiscFile::path(entry));
    EXPECT_TRUE(QXEDiscFile::path(entry)->isEqualTo(root));
    // Setting no path removes the key, and a value of another type under that key reads as no path
    // rather than as a default-constructed one.
    QXEDiscFile::setPath(entry, std::nullopt);
    EXPECT_FALSE(entry.contains(QXEDiscFile::kServerPathKey));
    entry.insert(QXEDiscFile::kServerPathKey, QStringLiteral("not a path"));
    EXPECT_FALSE(QXEDiscFile::path(entry));
}

} // namespace
