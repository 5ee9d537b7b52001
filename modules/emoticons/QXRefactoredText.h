#pragma once

#include "modules/emoticons/QXEmoticon.h"

#include <QString>

#include <memory>
#include <vector>

// One element of a refactored text: a piece of text (no whitespace, no line break), an
// emoticon of the table, or a line break. A piece inside a web address knows the address, so
// the label can draw it as a link and open it.
struct QXRefactoredTextElement {
    enum class Kind { Text, Emoticon, LineBreak };

    Kind kind = Kind::Text;
    QString text; // the piece; "\n" for a line break; the code for an emoticon
    std::shared_ptr<QXEmoticon> emoticon;
    // A piece's width in the refactoring font, measured while cutting it; negative when unknown.
    qreal width = -1;
    // The web address a piece shows (part of), as written in the text; empty for other pieces.
    QString link;

    static QXRefactoredTextElement piece(const QString& text, qreal width = -1, const QString& link = QString())
    {
        return {Kind::Text, text, nullptr, width, link};
    }
    static QXRefactoredTextElement lineBreak() { return {Kind::LineBreak, QStringLiteral("\n"), nullptr}; }
    static QXRefactoredTextElement emoticonElement(std::shared_ptr<QXEmoticon> emoticon)
    {
        const QString code = emoticon->stringRepresentation();
        return {Kind::Emoticon, code, std::move(emoticon)};
    }

    bool isText() const { return kind == Kind::Text; }
    bool isEmoticon() const { return kind == Kind::Emoticon; }
    bool isLineBreak() const { return kind == Kind::LineBreak; }
    QString description() const { return isEmoticon() ? emoticon->description() : text; }
};

// A message text split for drawing: its pieces, emoticons and line breaks in order, each
// piece fitted to a width.
using QXRefactoredText = std::vector<QXRefactoredTextElement>;

// The elements' descriptions in order.
QString descriptionOfRefactoredText(const QXRefactoredText& text);
