/*
 * Sorts texts into alphabetical sections by their first character. The constructor picks the
 * alphabet and a case-insensitive collator from the same locale, and sectionForString() looks for
 * an exact letter before it asks the collator.
 */
#include "platform/ui/IndexedCollation.h"

#include <QLocale>

namespace ui {

namespace {

const QString kOtherTitle = QStringLiteral("#");

QStringList alphabetFor(const QLocale& locale)
{
    if (locale.language() == QLocale::Polish)
        return QString::fromUtf8("A Ą B C Ć D E Ę F G H I J K L Ł M N Ń O Ó P Q R S Ś T U V W X Y Z Ź Ż").split(QLatin1Char(' '));
    return QStringLiteral("A B C D E F G H I J K L M N O P Q R S T U V W X Y Z").split(QLatin1Char(' '));
}

} // namespace

IndexedCollation IndexedCollation::currentCollation()
{
    // The application's texts are Polish; another system language keeps the Polish alphabet.
    return IndexedCollation(QLocale(QLocale::Polish, QLocale::Poland));
}

QCollator IndexedCollation::nameCollator()
{
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

IndexedCollation::IndexedCollation(const QLocale& locale) : collator_(locale)
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    sectionTitles_ = alphabetFor(locale);
    // Must stay last: sectionForString() takes the final index as the section for everything else.
    sectionTitles_ << kOtherTitle;
}

qsizetype IndexedCollation::sectionForString(const QString& text) const
{
    const qsizetype other = sectionTitles_.size() - 1;
    if (text.isEmpty() || !text.at(0).isLetter())
        return other;
    // Titles are upper case, so "łukasz" is looked up as "Ł" and lands at index 15 of the Polish
    // alphabet.
    const QString first = text.left(1).toUpper();
    const qsizetype exact = sectionTitles_.indexOf(first);
    if (exact >= 0 && exact < other)
        return exact;
    // A letter outside the alphabet goes with the last letter that sorts before it.
    qsizetype section = -1;
    // The last match wins, so "É" goes under "E". A letter sorting before the whole alphabet
    // leaves -1 and ends up under "#".
    for (qsizetype i = 0; i < other; ++i)
        if (collator_.compare(sectionTitles_.at(i), first) <= 0)
            section = i;
    return section < 0 ? other : section;
}

} // namespace ui
