#pragma once

#include <QString>

#include <functional>

// A set of characters (Unicode code points) for filtering texts.
class QXCharacterSet {
public:
    explicit QXCharacterSet(std::function<bool(char32_t)> contains) : contains_(std::move(contains)) {}

    static QXCharacterSet characterSetWithCharactersInString(const QString& characters);
    // Line feed, carriage return, next line, line and paragraph separators.
    static QXCharacterSet newlineCharacterSet();
    // Spaces and tabs (no line breaks).
    static QXCharacterSet whitespaceCharacterSet();

    bool characterIsMember(char32_t character) const { return contains_ && contains_(character); }

private:
    std::function<bool(char32_t)> contains_;
};
