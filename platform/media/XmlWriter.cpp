#include "platform/media/XmlWriter.h"

#include <libxml/tree.h>

namespace media {

namespace {

const xmlChar* utf8Chars(const QByteArray& utf8)
{
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

} // namespace

XmlWriter::XmlWriter(const QString& rootName) : document_(xmlNewDoc(BAD_CAST "1.0"))
{
    xmlDocSetRootElement(document_, xmlNewDocNode(document_, nullptr, utf8Chars(rootName.toUtf8()), nullptr));
}

XmlWriter::~XmlWriter()
{
    xmlFreeDoc(document_);
}

XmlWriter::Element XmlWriter::root() const
{
    return xmlDocGetRootElement(document_);
}

XmlWriter::Element XmlWriter::addChild(Element parent, const QString& name)
{
    return xmlNewChild(parent, nullptr, utf8Chars(name.toUtf8()), nullptr);
}

void XmlWriter::setAttribute(Element element, const QString& name, const QString& value)
{
    xmlSetProp(element, utf8Chars(name.toUtf8()), utf8Chars(value.toUtf8()));
}

void XmlWriter::addText(Element element, const QString& text)
{
    // Content given to xmlNodeSetContent or xmlNewChild is read as markup (entity references);
    // a text node keeps the text as it is and leaves the escaping to the serialiser.
    const QByteArray utf8 = text.toUtf8();
    xmlAddChild(element, xmlNewDocTextLen(document_, utf8Chars(utf8), int(utf8.size())));
}

QByteArray XmlWriter::serialized() const
{
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(document_, &memory, &size, "UTF-8");
    QByteArray result(reinterpret_cast<const char*>(memory), size);
    xmlFree(memory);
    return result;
}

} // namespace media
