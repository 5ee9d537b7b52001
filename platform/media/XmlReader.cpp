/*
 * Runs a document from memory through libxml2's SAX2 parser with a handler table of its own.
 * libxml2 passes the parser context to the callbacks, the context's _private leads to the
 * ParseState, and that to the caller's handlers, which run synchronously during parse(). No
 * handler here builds a tree, so a caller keeps what it needs from the events.
 */
#include "platform/media/XmlReader.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>

namespace media {

namespace {

// Lives on parse()'s stack, for one document; handlers points at the caller's object, which
// outlives the call.
struct ParseState {
    const XmlReader::Handlers* handlers = nullptr;
    xmlParserCtxtPtr context = nullptr;
    bool refused = false;
};

QString text(const xmlChar* begin, const xmlChar* end)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(begin), static_cast<qsizetype>(end - begin));
}

void startElementNs(void* user, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**,
                    int attributeCount, int, const xmlChar** attributes)
{
    auto* state = static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(user)->_private);
    QHash<QString, QString> values;
    // Five pointers per attribute: for i = 1 the name is at index 5, and the value runs from the
    // pointer at index 8 up to, not including, the one at index 9. The value has no terminating
    // zero, hence text(). Prefixes are dropped, so of a:x and b:x the later value stays under x.
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar** a = attributes + i * 5; // local name, prefix, URI, value, value end
        values.insert(QString::fromUtf8(reinterpret_cast<const char*>(a[0])), text(a[3], a[4]));
    }
    if (state->handlers->startElement)
        state->handlers->startElement(QString::fromUtf8(reinterpret_cast<const char*>(localname)), values);
}

void endElementNs(void* user, const xmlChar* localname, const xmlChar*, const xmlChar*)
{
    auto* state = static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(user)->_private);
    if (state->handlers->endElement)
        state->handlers->endElement(QString::fromUtf8(reinterpret_cast<const char*>(localname)));
}

void characters(void* user, const xmlChar* chars, int length)
{
    auto* state = static_cast<ParseState*>(static_cast<xmlParserCtxtPtr>(user)->_private);
    if (state->handlers->characters && length > 0)
        state->handlers->characters(text(chars, chars + length));
}

// A DOCTYPE could declare entities that expand without bound or load files: stop before its
// declarations are read.
void refuseSubset(void* user, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* context = static_cast<xmlParserCtxtPtr>(user);
    // Recorded apart because stopping the parser is this code's own decision and need not show in
    // wellFormed.
    static_cast<ParseState*>(context->_private)->refused = true;
    xmlStopParser(context);
}

xmlEntityPtr predefinedEntityOnly(void*, const xmlChar* name)
{
    return xmlGetPredefinedEntity(name);
}

void ignoreMessage(void*, const char*, ...) {}

} // namespace

bool XmlReader::parse(const QByteArray& document, const StartElement& startElement, qsizetype maxBytes)
{
    Handlers handlers;
    handlers.startElement = startElement;
    return parse(document, handlers, maxBytes);
}

bool XmlReader::parse(const QByteArray& document, const Handlers& handlers, qsizetype maxBytes)
{
    // An empty document counts as not well-formed; one of exactly maxBytes is still read.
    if (document.isEmpty() || document.size() > maxBytes)
        return false;
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(document.constData(), static_cast<int>(document.size()));
    if (!context)
        return false;
    // libxml2 frees the context's handler table itself, so this one comes from xmlMalloc. Zeroing
    // leaves the unset events without a callback, and XML_SAX2_MAGIC is needed for the
    // namespace-aware element callbacks to be used.
    auto* sax = static_cast<xmlSAXHandler*>(xmlMalloc(sizeof(xmlSAXHandler)));
    std::memset(sax, 0, sizeof(xmlSAXHandler));
    sax->initialized = XML_SAX2_MAGIC;
    sax->startElementNs = startElementNs;
    sax->endElementNs = endElementNs;
    sax->characters = characters;
    sax->cdataBlock = characters;
    sax->internalSubset = refuseSubset;
    sax->externalSubset = refuseSubset;
    sax->getEntity = predefinedEntityOnly;
    sax->warning = ignoreMessage;
    sax->error = ignoreMessage;
    sax->fatalError = ignoreMessage;
    xmlFree(context->sax);
    context->sax = sax;
    // The callbacks cast their user argument to the parser context.
    context->userData = context;
    ParseState state{&handlers, context, false};
    context->_private = &state;
    // Substituting entities is safe here: getEntity knows only the predefined five, and no
    // DOCTYPE gets far enough to declare others. Without it "&amp;" would stay escaped.
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(context);
    const bool wellFormed = context->wellFormed && !state.refused;
    if (context->myDoc)
        xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
    xmlFreeParserCtxt(context);
    return wellFormed;
}

} // namespace media
