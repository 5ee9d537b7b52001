/*
 * Filters text assigned in code against the prohibited sets before the base field stores it.
 */
#include "Framework/QXFramework/QXStatusText/QXTextField_.h"

QXTextField_::QXTextField_(const QRectF& frame) : ui::TextField(frame)
{
}

QString QXTextField_::textByRemovingCharacterSets(const QString& text, const std::vector<QXCharacterSet>& sets)
{
    if (sets.empty())
        return text;
    QString kept;
    kept.reserve(text.size());
    // Whole code points are tested, so a character such as U+1F600 is checked once rather than as
    // two UTF-16 surrogates.
    for (char32_t c : text.toUcs4()) {
        bool prohibited = false;
        for (const QXCharacterSet& set : sets)
            prohibited = prohibited || set.characterIsMember(c);
        if (!prohibited)
            kept.append(QString::fromUcs4(&c, 1));
    }
    return kept;
}

void QXTextField_::setText(const QString& text)
{
    ui::TextField::setText(textByRemovingCharacterSets(text, prohibitedCharacterSets_));
}
