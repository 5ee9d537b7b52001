/*
 * Runs the merge of existing rows with a list of JSON dictionaries and compares the exact steps it
 * takes. The helper runMerge supplies the key lookup and the comparison, plus callbacks that
 * change nothing and just log, so the order of the steps is checked along with their kind. The
 * tests vary the rows, the JSON and the comparison; the last one checks the default comparison by
 * itself.
 */
#include "Framework/QXFramework/QXJSONModel/QXJSONMerge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MergeRow {
    int serial; // tells models with the same key apart
    QVariant key;
};

// What a merge did, in order: "+k" inserted, "=s:k" model s updated with k, "-s" model s deleted.
std::vector<std::string> runMerge(const std::vector<MergeRow>& rows, const char* dictionariesJson,
                                  QXJSONMerge<MergeRow>::Compare compare = qxCompareJSONKeys)
{
    std::vector<std::string> steps;
    QXJSONMerge<MergeRow> merge;
    merge.keyOf = [](const MergeRow& row) { return row.key; };
    // The logging callbacks read "id" as well, so the two have to stay the same.
    merge.dictionaryKey = QStringLiteral("id");
    merge.compare = std::move(compare);
    const auto text = [](const QVariant& v) { return v.toString().toStdString(); };
    // A dictionary without an id logs a bare "+", because an invalid QVariant turns into an empty
    // text.
    merge.insert = [&](const QVariantMap& d) { steps.push_back("+" + text(d.value("id"))); };
    merge.update = [&](const MergeRow& row, const QVariantMap& d) {
        steps.push_back("=" + std::to_string(row.serial) + ":" + text(d.value("id")));
    };
    merge.remove = [&](const MergeRow& row) { steps.push_back("-" + std::to_string(row.serial)); };
    merge.run(rows, QJsonDocument::fromJson(dictionariesJson).array().toVariantList());
    return steps;
}

using MergeSteps = std::vector<std::string>;

TEST(JSONMerge, MatchesByKeyFromTheGreatestDown)
{
    struct Case {
        const char* name;
        std::vector<MergeRow> rows;
        const char* dictionaries;
        MergeSteps expected;
    };
    // In the first case the rows are met as 3, 2, 1 and the dictionaries as 4, 3, 2: 4 has no row
    // and is inserted, 3 and 2 match, and row 1 is left over. With two rows of key 4, serial 2
    // takes the one dictionary and serial 1 is deleted. Text goes by character code, so "b" comes
    // before "a" and "a" before "B".
    const Case cases[] = {
        {"insert, update, delete", {{1, 1}, {2, 2}, {3, 3}}, R"([{"id":2},{"id":4},{"id":3}])",
         {"+4", "=3:3", "=2:2", "-1"}},
        {"empty list deletes every model", {{1, 5}, {2, 7}}, "[]", {"-2", "-1"}},
        {"no models inserts every dictionary", {}, R"([{"id":9},{"id":1}])", {"+9", "+1"}},
        {"both empty", {}, "[]", {}},
        {"two models, one key", {{1, 4}, {2, 4}}, R"([{"id":4}])", {"=2:4", "-1"}},
        {"text keys compare by characters", {{1, "b"}, {2, "B"}}, R"([{"id":"a"},{"id":"b"}])",
         {"=1:b", "+a", "-2"}},
        {"whole numbers match the JSON doubles", {{1, qlonglong(12)}, {2, 30}}, R"([{"id":12.0}])",
         {"-2", "=1:12"}},
        // Entries without the key (or not dictionaries) sort below every key and are inserted.
        {"missing keys", {{1, 3}}, R"([{"x":1}, 5, {"id":3}])", {"=1:3", "+", "+"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runMerge(c.rows, c.dictionaries), c.expected) << c.name;
}

TEST(JSONMerge, ACustomComparisonDecidesTheMatch)
{
    // Case-insensitive keys: "A" and "a" are the same entry.
    const auto caseless = [](const QVariant& a, const QVariant& b) {
        const int c = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
        return c < 0 ? QPartialOrdering::Less
                     : c > 0 ? QPartialOrdering::Greater : QPartialOrdering::Equivalent;
    };
    EXPECT_EQ(runMerge({{1, "A"}}, R"([{"id":"a"}])", caseless), (MergeSteps{"=1:a"}));

    // A comparison that orders nothing deletes each model and inserts each dictionary, and
    // still ends.
    const auto unordered = [](const QVariant&, const QVariant&) { return QPartialOrdering::Unordered; };
    // Even when a comparison gives no order, a step has to use up a row or a dictionary, or the
    // merge would loop forever. Here the rows go first.
    EXPECT_EQ(runMerge({{1, 1}, {2, 2}}, R"([{"id":1}])", unordered), (MergeSteps{"-2", "-1", "+1"}));
}

TEST(JSONMerge, DefaultOrderIsTotalAcrossKinds)
{
    // The keys stand in ascending order: no value, numbers, texts, then anything else. Comparing
    // the positions i and j therefore gives the expected answer, and as both directions are tried,
    // the order is also checked for symmetry.
    const QVariant keys[] = {QVariant(), QVariant(-3), QVariant(2.5), QVariant(qlonglong(1) << 60),
                             QVariant(QStringLiteral("")), QVariant(QStringLiteral("a")),
                             QVariant(QVariantList{1})};
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        for (std::size_t j = 0; j < std::size(keys); ++j) {
            const QPartialOrdering expected = i < j ? QPartialOrdering::Less
                                              : i > j ? QPartialOrdering::Greater
                                                      : QPartialOrdering::Equivalent;
            EXPECT_EQ(qxCompareJSONKeys(keys[i], keys[j]), expected) << i << " vs " << j;
        }
    }
    // Identifiers beyond double precision stay apart.
    EXPECT_EQ(qxCompareJSONKeys(QVariant(qlonglong(1) << 60), QVariant((qlonglong(1) << 60) + 1)),
              QPartialOrdering::Less);
}

} // namespace
