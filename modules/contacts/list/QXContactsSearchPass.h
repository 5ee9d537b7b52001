#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// One contact as the search pass sees it: everything read on the main thread when the pass was
// started, so the pass never touches a stored record; `index` is the contact's place in the
// list the snapshot was taken from.
struct QXContactsSearchEntry {
    std::size_t index = 0;
    QString uinText;
    QString showName;
    QString sortKey;
};

// The matching of the contact-list search. A query of digits only also matches numbers (the
// exact number first); otherwise, and besides, a contact matches when each word of the query
// begins a word of its name (words split at single spaces), in the query's order, compared
// without diacritics, then with "ł" read as "l"; blanks around the query count for nothing.
// The results (indexes into the snapshot) are the number matches and the name matches
// in list order (by sort key), after the exact match. `stale` is asked after every contact; a
// stale pass answers nothing (std::nullopt).
class QXContactsSearchPass {
public:
    static std::optional<std::vector<std::size_t>> match(const std::vector<QXContactsSearchEntry>& snapshot,
                                                          const QString& query,
                                                          const std::function<bool()>& stale = {});
    // Lower case without diacritics ("Łódź" → "łodz": "ł" is a letter of its own).
    static QString fold(const QString& text);
    // Whether the words of the query begin words of the name, in order, under the folding rule.
    static bool nameMatches(const QString& showName, const QString& loweredQuery);
    // Whether one word of a name begins with one word of the query under the folding rule.
    static bool wordBeginsWith(const QString& word, const QString& loweredQuery);
};
