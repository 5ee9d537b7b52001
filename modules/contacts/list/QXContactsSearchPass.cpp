#include "modules/contacts/list/QXContactsSearchPass.h"

#include "platform/ui/IndexedCollation.h"

#include <QCollator>
#include <QStringList>

#include <algorithm>
#include <optional>

QString QXContactsSearchPass::fold(const QString& text)
{
    const QString decomposed = text.toLower().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    return folded;
}

bool QXContactsSearchPass::nameMatches(const QString& showName, const QString& loweredQuery)
{
    const QString query = fold(loweredQuery);
    const QStringList words = showName.toLower().split(QLatin1Char(' '));
    for (const QString& word : words) {
        if (word.size() < loweredQuery.size())
            continue;
        const QString folded = fold(word);
        if (folded.startsWith(query))
            return true;
        QString plain = word;
        plain.replace(QChar(0x0142), QLatin1Char('l'));
        if (fold(plain).startsWith(query))
            return true;
    }
    return false;
}

std::optional<std::vector<std::size_t>> QXContactsSearchPass::match(const std::vector<QXContactsSearchEntry>& snapshot,
                                                                     const QString& query,
                                                                     const std::function<bool()>& stale)
{
    const QString q = query.toLower();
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
        if (!numberMatched && nameMatches(entry.showName, q))
            matches.push_back(i);
        if (stale && stale())
            return std::nullopt;
    }
    const QCollator collator = ui::IndexedCollation::nameCollator();
    std::stable_sort(matches.begin(), matches.end(), [&](std::size_t a, std::size_t b) {
        return collator.compare(snapshot[a].sortKey, snapshot[b].sortKey) < 0;
    });
    if (exact)
        matches.insert(matches.begin(), *exact);
    return matches;
}
