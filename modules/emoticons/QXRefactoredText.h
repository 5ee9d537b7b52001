#pragma once

#include "modules/emoticons/QXEmoticon.h"

#include <QString>

#include <memory>
#include <vector>

// A web address a piece shows (part of): the characters of the piece it covers and the whole
// address as written in the text.
struct QXRefactoredLink {
    qsizetype from = 0;
    qsizetype length = 0;
    QString address;

    bool operator==(const QXRefactoredLink& other) const = default;
};

// One element of a refactored text: a piece of text (no whitespace, no line break), an
// emoticon of the table, or a line break. A piece that shows web addresses knows them and where
// they lie in it, so the label draws just those characters as links and opens them.
struct QXRefactoredTextElement {
    enum class Kind { Text, Emoticon, LineBreak };

    Kind kind = Kind::Text;
    QString text; // the piece; "\n" for a line break; the code for an emoticon
    std::shared_ptr<QXEmoticon> emoticon;
    // A piece's width in the refactoring font, measured while cutting it; negative when unknown.
    qreal width = -1;
    // The web addresses a piece shows (in part), in order; none for other pieces.
    std::vector<QXRefactoredLink> links;

    static QXRefactoredTextElement piece(const QString& text, qreal width = -1,
                                         std::vector<QXRefactoredLink> links = {})
    {
        return {Kind::Text, text, nullptr, width, std::move(links)};
    }
    static QXRefactoredTextElement lineBreak() { return {Kind::LineBreak, QStringLiteral("\n"), nullptr, -1, {}}; }
    static QXRefactoredTextElement emoticonElement(std::shared_ptr<QXEmoticon> emoticon)
    {
        const QString code = emoticon->stringRepresentation();
        return {Kind::Emoticon, code, std::move(emoticon), -1, {}};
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
