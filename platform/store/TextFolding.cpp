/*
 * Reduces text to a form in which case or diacritics no longer count, and turns wildcard patterns
 * into SQLite GLOB patterns. Two texts compare correctly only when both were folded with the same
 * options. The pattern functions form a chain: likeEscape protects user text, and
 * likePatternToGlob resolves those escapes, so "a*b" becomes "a\*b" and then "a[*]b".
 */
#include "platform/store/TextFolding.h"

namespace store {

namespace {

// Letters without a canonical decomposition that still carry a diacritic.
QChar undecomposedBase(QChar c)
{
    // Upper and lower case map separately, so that removing diacritics alone leaves the case as it
    // was.
    switch (c.unicode()) {
    case 0x0141: return QLatin1Char('L'); // Ł
    case 0x0142: return QLatin1Char('l'); // ł
    case 0x0110: return QLatin1Char('D'); // Đ
    case 0x0111: return QLatin1Char('d'); // đ
    case 0x00D8: return QLatin1Char('O'); // Ø
    case 0x00F8: return QLatin1Char('o'); // ø
    case 0x0126: return QLatin1Char('H'); // Ħ
    case 0x0127: return QLatin1Char('h'); // ħ
    default: return c;
    }
}

bool isAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString TextFolding::fold(const QString& text, ComparisonOptions options)
{
    if (!options)
        return text;
    // ASCII text has no marks to strip, and lowering it equals case folding, so the costly
    // normalization is skipped.
    if (isAscii(text))
        return options.testFlag(ComparisonOption::CaseInsensitive) ? text.toLower() : text;

    QString out = text;
    if (options.testFlag(ComparisonOption::DiacriticInsensitive)) {
        // For "Çø" with both options, this turns ø into o, decomposition splits Ç into C and a
        // combining cedilla, the loop drops the cedilla, and case folding gives "co".
        for (QChar& c : out)
            c = undecomposedBase(c);
        const QString decomposed = out.normalized(QString::NormalizationForm_D);
        out.clear();
        out.reserve(decomposed.size());
        for (QChar c : decomposed) {
            const auto category = c.category();
            if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
                && category != QChar::Mark_Enclosing)
                out.append(c);
        }
        // Decomposition also splits characters that carry no mark, such as Hangul syllables;
        // composing again restores them.
        out = out.normalized(QString::NormalizationForm_C);
    }
    if (options.testFlag(ComparisonOption::CaseInsensitive))
        out = out.toCaseFolded();
    return out;
}

QString TextFolding::likeEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // "[" needs no escape, because it is no wildcard in this pattern language;
        // likePatternToGlob takes care of it.
        if (c == QLatin1Char('\\') || c == QLatin1Char('*') || c == QLatin1Char('?'))
            out.append(QLatin1Char('\\'));
        out.append(c);
    }
    return out;
}

QString TextFolding::likePatternToGlob(const QString& pattern)
{
    QString out;
    out.reserve(pattern.size() + 8);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        QChar c = pattern.at(i);
        bool literal = false;
        // A backslash at the very end has nothing to escape and is kept as an ordinary character.
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            c = pattern.at(++i);
            literal = true;
        }
        if (!literal && (c == QLatin1Char('*') || c == QLatin1Char('?'))) {
            out.append(c);
        } else if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[')) {
            // GLOB has no escape character, so a literal wildcard becomes a set of one. "[" is
            // wrapped even when unescaped, since GLOB would open a set there: "a\*[b*" gives
            // "a[*][[]b*".
            out.append(QLatin1Char('['));
            out.append(c);
            out.append(QLatin1Char(']'));
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace store
