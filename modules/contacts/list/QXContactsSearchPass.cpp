/*
 * Matches a query against a snapshot of contacts and returns the positions that fit. match tries
 * the number first when the query is all digits, then the name through nameMatches and
 * wordBeginsWith, and sorts at the end. The methods work on their arguments alone, so a pass can
 * run away from the main thread.
 */
#include "modules/contacts/list/QXContactsSearchPass.h"

#include "platform/ui/IndexedCollation.h"

#include <QCollator>
#include <QStringList>

#include <algorithm>
#include <optional>

QString QXContactsSearchPass::fold(const QString& text)
{
    // Decomposition splits "ó" into "o" and a combining accent; the loop then drops the accent.
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    return folded;
}

bool QXContactsSearchPass::wordBeginsWith(const QString& word, const QString& loweredQuery)
{
    if (word.size() < loweredQuery.size())
        return false;
    const QString query = fold(loweredQuery);
    if (fold(word).startsWith(query))
        return true;
    // The name "łódź" folds to "łodz", which the query "lodz" does not begin; with the letter
    // replaced it becomes "lodz" and matches.
    QString plain = word;
    plain.replace(QChar(0x0142), QLatin1Char('l'));
    return fold(plain).startsWith(query);
}

bool QXContactsSearchPass::nameMatches(const QString& showName, const QString& loweredQuery)
{
    // A query of several words ("kontakt 12") wants each of them at the start of a word of the
    // name, in the order typed; blanks around or between them count for nothing.
    const QStringList queryWords = loweredQuery.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (queryWords.isEmpty())
        return false;
    const QStringList words = showName.toLower().split(QLatin1Char(' '));
    qsizetype next = 0;
    for (const QString& queryWord : queryWords) {
        while (next < words.size() && !wordBeginsWith(words[next], queryWord))
            ++next;
        if (next == words.size())
            return false;
        // A used word is passed over, so "k k" needs two words beginning with k.
        ++next;
    }
    return true;
}

std::optional<std::vector<std::size_t>> QXContactsSearchPass::match(const std::vector<QXContactsSearchEntry>& snapshot,
                                                                     const QString& query,
                                                                     const std::function<bool()>& stale)
{
    const QString q = query.toLower().simplified();
    // Only ASCII digits count.
    const bool numberSearch = !q.isEmpty() && std::all_of(q.begin(), q.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    std::optional<std::size_t> exact;
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
        const QXContactsSearchEntry& entry = snapshot[i];
        bool numberMatched = false;
        if (numberSearch) {
            if (entry.uinText == q) {
                exact = i;
                numberMatched = true;
            } else if (entry.uinText.startsWith(q)) {
                matches.push_back(i);
                numberMatched = true;
            }
        }
        // A number match skips the name test, which keeps a contact from being listed twice.
        if (!numberMatched && nameMatches(entry.showName, q))
            matches.push_back(i);
        if (stale && stale())
            return std::nullopt;
    }
    const QCollator collator = ui::IndexedCollation::nameCollator();
    std::stable_sort(matches.begin(), matches.end(), [&](std::size_t a, std::size_t b) {
        return collator.compare(snapshot[a].sortKey, snapshot[b].sortKey) < 0;
    });
    // Inserted after the sort, so the exact number leads whatever its name.
    if (exact)
        matches.insert(matches.begin(), *exact);
    return matches;
}
