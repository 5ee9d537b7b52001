#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

namespace ui {

// The sections of an alphabetical list with its index: one section per letter of the language's
// alphabet, then "#" for everything that starts with no letter, in the language's order (Polish
// by default: "Ą" after "A", "Ł" after "L").
class IndexedCollation {
public:
    // The collation of the current language.
    static IndexedCollation currentCollation();
    // The one collation of people's names everywhere in the client: Polish and ignoring case,
    // whatever the process's locale (the client's language is Polish). A new collator each
    // time, so that each thread sorts with its own.
    static QCollator nameCollator();
    explicit IndexedCollation(const QLocale& locale);

    const QStringList& sectionTitles() const { return sectionTitles_; }
    const QStringList& sectionIndexTitles() const { return sectionTitles_; }
    qsizetype sectionForSectionIndexTitleAtIndex(qsizetype index) const { return index; }
    // The section of a text by its first character.
    qsizetype sectionForString(const QString& text) const;
    // Sorted by the key, in the language's order (stable).
    template <class T>
    void sortArrayFromSectionCollationStringSelector(std::vector<T>& items, const std::function<QString(const T&)>& key) const
    {
        std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return collator_.compare(key(a), key(b)) < 0; });
    }
    int compare(const QString& a, const QString& b) const { return collator_.compare(a, b); }

private:
    QCollator collator_;
    QStringList sectionTitles_;
};

} // namespace ui
