#pragma once

#include <QByteArray>
#include <QString>

struct _xmlDoc;
struct _xmlNode;

namespace media {

// Builds one XML document element by element and writes it out as libxml2 serialises it: an
// XML declaration naming UTF-8 first, then the elements, with text and attribute values
// escaped by the serialiser.
class XmlWriter {
public:
    // An element of this writer's document; valid while the writer lives.
    using Element = _xmlNode*;

    explicit XmlWriter(const QString& rootName);
    ~XmlWriter();
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    Element root() const;
    // A new last child of `parent`.
    Element addChild(Element parent, const QString& name);
    void setAttribute(Element element, const QString& name, const QString& value);
    // Appends this text to the element's content.
    void addText(Element element, const QString& text);

    // The document in UTF-8.
    QByteArray serialized() const;

private:
    _xmlDoc* document_;
};

} // namespace media
