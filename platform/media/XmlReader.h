#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

namespace media {

// An event-driven reader of XML from outside: the start of each element with its attributes,
// its text (CDATA sections included) and its end, in document order. It loads nothing (no DTD, no external entity, no network) and expands no
// declared entity: a document with a DOCTYPE is refused where it begins. Only the five
// predefined entities and character references are read.
class XmlReader {
public:
    // Element local name and its attributes (local names to values).
    using StartElement = std::function<void(const QString& name, const QHash<QString, QString>& attributes)>;

    // Every event a reader may take; absent ones are skipped.
    struct Handlers {
        StartElement startElement;
        // A piece of an element's text (the text between two tags may come in several pieces).
        std::function<void(const QString& text)> characters;
        std::function<void(const QString& name)> endElement;
    };

    static constexpr qsizetype kDefaultMaxBytes = 64 * 1024;

    // Reads the document and calls `startElement` for each element as it comes. True when the
    // whole document was well-formed; elements met before a fault have been reported. A
    // document over `maxBytes` is refused unread.
    static bool parse(const QByteArray& document, const StartElement& startElement,
                      qsizetype maxBytes = kDefaultMaxBytes);
    static bool parse(const QByteArray& document, const Handlers& handlers, qsizetype maxBytes = kDefaultMaxBytes);
};

} // namespace media
