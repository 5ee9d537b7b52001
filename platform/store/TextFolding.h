#pragma once

#include <QFlags>
#include <QString>

namespace store {

// The [c] and [d] options of a string comparison.
enum class ComparisonOption {
    CaseInsensitive = 0x1,
    DiacriticInsensitive = 0x2,
};
Q_DECLARE_FLAGS(ComparisonOptions, ComparisonOption)

// Text folding and LIKE patterns, shared by the predicate compiler and the SQL function
// qx_fold(text, flags) that every store connection registers.
class TextFolding {
public:
    // Case folding lowers the text; diacritic folding strips combining marks after canonical
    // decomposition and maps the letters that do not decompose ("ł" → "l", "đ" → "d", "ø" → "o"),
    // so "Łódź" folds to "lodz" with both options.
    static QString fold(const QString& text, ComparisonOptions options);

    // Escapes the LIKE wildcards ("*", "?") and the escape character itself, so that user text
    // put into a pattern matches literally.
    static QString likeEscape(const QString& text);

    // A LIKE pattern ("*" any run, "?" one character, "\" escapes the next character) as an
    // SQLite GLOB pattern with the same meaning.
    static QString likePatternToGlob(const QString& pattern);
};

} // namespace store

Q_DECLARE_OPERATORS_FOR_FLAGS(store::ComparisonOptions)
