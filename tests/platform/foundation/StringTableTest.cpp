/*
 * Checks how a string table parses text, answers lookups and loads files. Text enters through
 * loadData or loadFile, and lookup returns the stored value, or the key itself where there is
 * none. A failed load by either route leaves the table empty, even if it held entries before, and
 * puts the reason in the error string. The last test also reads the application's bundled table,
 * so its outcome depends on that data.
 */
#include "platform/foundation/StringTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(StringTable, ReadsEntriesWithEscapesAndComments)
{
    const QByteArray source = QByteArray(R"(
        /* header
           over two lines */
        "Zapisz" = "Zachowaj"; // trailing comment
        "quote \" and \\ back" = "line\nbreak\ttab\rcr";
        "ascii escape" = "\u0105\u017C";
        "pair" = "\uD83D\uDE00";
        "Zapisz"="Zapisz ponownie";"tight"="x";
        "empty" = "";
        ""="empty key";
        "zażółć" = "gęślą jaźń";
    )");
    fnd::StringTable table;
    QString error;
    ASSERT_TRUE(table.loadData(source, &error)) << error.toStdString();

    struct Case {
        QString key;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("Zapisz"), QStringLiteral("Zapisz ponownie")}, // the last of a repeated key
        {QStringLiteral("quote \" and \\ back"), QStringLiteral("line\nbreak\ttab\rcr")},
        {QStringLiteral("ascii escape"), QString::fromUtf8("ąż")},
        {QStringLiteral("pair"), QString::fromUtf8("😀")},
        {QStringLiteral("tight"), QStringLiteral("x")},
        {QStringLiteral("empty"), QString()},
        {QString(), QStringLiteral("empty key")},
        {QString::fromUtf8("zażółć"), QString::fromUtf8("gęślą jaźń")},
        {QStringLiteral("Anuluj"), QStringLiteral("Anuluj")}, // missing: the key itself
        {QStringLiteral("zapisz"), QStringLiteral("zapisz")}, // keys are case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(table.lookup(c.key), c.expected);
    }
    // Nine entries are written but "Zapisz" occurs twice, so eight keys remain. The empty key
    // counts as one of them.
    EXPECT_EQ(table.size(), 8);
}

TEST(StringTable, MalformedTextLoadsNothingAndSaysWhere)
{
    struct Case {
        const char* source;
        const char* error; // start of the reason
    };
    const Case cases[] = {
        {"\"a\" = \"b\"", "line 1: expected ';'"},
        {"\"a\" \"b\";", "line 1: expected '='"},
        {"\"a\" = b;", "line 1: expected '\"'"},
        {"a = \"b\";", "line 1: expected '\"'"},
        {"\"a\" = \"b\";\n\"c\" = \"d", "line 2: unterminated string"},
        {"\"a\" = \"b\\", "line 1: unterminated string"},
        {"\"a\" = \"b\";\n/* open", "line 2: unterminated comment"},
        {"\"a\" = \"\\q\";", "line 1: unknown escape \\q"},
        {"\"a\" = \"\\u12\";", "line 1: bad \\u escape"},
        {"\"a\" = \"\\u+123\";", "line 1: bad \\u escape"},
        {"\"a\" = \"\\u0000\";", "line 1: bad \\u escape"},
        {"\"a\" = \"\\uD83D\";", "line 1: unpaired surrogate"},
        {"\"a\" = \"\\uD83Dx\";", "line 1: unpaired surrogate"},
        {"\"a\" = \"\\uD83D\\u0041\";", "line 1: unpaired surrogate"},
        {"\"a\" = \"\\uDE00\";", "line 1: bad \\u escape"},
        {"\"a\" = \"\xC5\";", "not valid UTF-8"},
        {"\"a\" = \"b\";;", "line 1: expected '\"'"},
        {"\"a\" = ", "line 1: expected '\"'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        fnd::StringTable table;
        // Every case starts from a filled table, so the checks after the failed load can tell a
        // cleared table from one that kept its old entry.
        ASSERT_TRUE(table.loadData("\"kept\" = \"before\";"));
        QString error;
        EXPECT_FALSE(table.loadData(QByteArray(c.source), &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
        EXPECT_EQ(table.size(), 0);
        EXPECT_EQ(table.lookup(QStringLiteral("kept")), QStringLiteral("kept"));
    }
}

TEST(StringTable, FilesAndTheBundledTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Localizable.strings"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBF\"Tak\" = \"Yes\";\n"); // a byte-order mark is allowed
    // Closing flushes the buffered bytes, so that loadFile finds the whole entry on disk.
    file.close();

    fnd::StringTable table;
    EXPECT_TRUE(table.loadFile(path));
    EXPECT_EQ(table.lookup(QStringLiteral("Tak")), QStringLiteral("Yes"));

    QString error;
    // The same table still holds "Tak" here, which makes the size of 0 below proof that a missing
    // file clears it too.
    EXPECT_FALSE(table.loadFile(dir.filePath(QStringLiteral("missing.strings")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot read"))) << error.toStdString();
    EXPECT_EQ(table.size(), 0);

    // The application's own table is bundled, parses, and answers through localizedString.
    EXPECT_GT(fnd::StringTable::main().size(), 0);
    EXPECT_EQ(fnd::localizedString(QStringLiteral("Bad password!")), QString::fromUtf8("Błędne hasło!"));
    // This key must stay out of the bundled table: once it gets a translation, the fallback to the
    // key is no longer what is tested.
    const QString untranslated = QString::fromUtf8("Nie można się zalogować, gdyż nie ma połączenia internetowego.");
    EXPECT_EQ(fnd::localizedString(untranslated), untranslated);
}

} // namespace
