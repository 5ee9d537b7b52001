/*
 * Serialises nested dictionaries by recursion, one element for each nested map. CDATA sections are
 * made in two passes: parseBranchForName() puts placeholder markers around the text, and
 * generateXmlFromDictionary() swaps them for the real delimiters once the document is serialised.
 * The markers are chosen first, against the whole dictionary, so that the swap cannot touch a key
 * or value.
 */
#include "modules/edisc/stream/XMLDataWriter.h"

#include <QUuid>

namespace {

const QString kXmlValueKeyKey = QStringLiteral("valueKey");
const QString kXmlValueKey = QStringLiteral("value");
const QString kXmlCDataKey = QStringLiteral("cdata");

// Whether any key or text of the dictionary dictionaryHolds `marker`.
bool dictionaryHolds(const QVariantMap& dictionary, const QString& marker)
{
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        if (it.key().contains(marker))
            return true;
        // Nested maps are searched in turn; other values are compared as the same toString() text
        // that the writer puts out.
        if (it.value().typeId() == QMetaType::QVariantMap) {
            if (dictionaryHolds(it.value().toMap(), marker))
                return true;
        } else if (it.value().toString().contains(marker)) {
            return true;
        }
    }
    return false;
}

XMLDataWriter::CDataMarkers cdataMarkersFor(const QVariantMap& dictionary)
{
    for (;;) {
        const QString nonce = QUuid::createUuid().toString(QUuid::Id128);
        XMLDataWriter::CDataMarkers markers{QStringLiteral("qxcdata-open-") + nonce,
                                            QStringLiteral("qxcdata-close-") + nonce};
        // Both markers contain the nonce, so its absence from the dictionary rules out both;
        // otherwise another is drawn.
        if (!dictionaryHolds(dictionary, nonce))
            return markers;
    }
}

} // namespace

QByteArray XMLDataWriter::generateXmlFromDictionary(const QVariantMap& dictionary)
{
    const CDataMarkers markers = cdataMarkersFor(dictionary);
    media::XmlWriter writer(QStringLiteral("zuva"));
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        parseBranchForName(it.value().toMap(), it.key(), writer, writer.root(), markers);
    QByteArray document = writer.serialized();
    // Done on the finished bytes, because the writer would escape the angle brackets of a
    // delimiter given to it as text. The markers are only letters, digits and hyphens, so they
    // come through serialising unchanged.
    document.replace(markers.opener.toUtf8(), "<![CDATA[");
    document.replace(markers.closer.toUtf8(), "]]>");
    return document;
}

media::XmlWriter::Element XMLDataWriter::parseBranchForName(const QVariantMap& branch, const QString& name,
                                                            media::XmlWriter& writer,
                                                            media::XmlWriter::Element parent,
                                                            const CDataMarkers& markers)
{
    const media::XmlWriter::Element element = writer.addChild(parent, name);
    for (auto it = branch.cbegin(); it != branch.cend(); ++it) {
        // The pair valueKey "stream-id" and value "7" becomes the attribute stream-id="7". The
        // "value" key is read here and skipped when the loop meets it, so no child element can
        // have that name.
        if (it.key() == kXmlValueKeyKey)
            writer.setAttribute(element, it.value().toString(), branch.value(kXmlValueKey).toString());
        else if (it.key() == kXmlCDataKey)
            writer.addText(element, markers.opener + it.value().toString() + markers.closer);
        else if (it.key() != kXmlValueKey)
            parseBranchForName(it.value().toMap(), it.key(), writer, element, markers);
    }
    return element;
}
