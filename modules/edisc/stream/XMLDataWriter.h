#pragma once

#include "platform/media/XmlWriter.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// Turns a nested dictionary into an XML document under the root "zuva". In an element's
// dictionary, "valueKey" names an attribute whose value is held under "value"; "cdata" holds a
// text that becomes the element's content as a CDATA section; every other key names a child
// element described by the dictionary held under it. Siblings come in the dictionary's key
// order.
class XMLDataWriter {
public:
    // The serialised document (UTF-8, with its declaration).
    static QByteArray generateXmlFromDictionary(const QVariantMap& dictionary);

    // Where a "cdata" text goes: it is written as ordinary (escaped) text between two markers
    // that no value of the document holds, and only those markers become the section's opener
    // and closer. A "]]>" or "<![CDATA[" inside a value thus stays escaped inside its section.
    struct CDataMarkers {
        QString opener;
        QString closer;
    };
    // Adds the element `name` described by `branch` (and its children) under `parent`.
    static media::XmlWriter::Element parseBranchForName(const QVariantMap& branch, const QString& name,
                                                        media::XmlWriter& writer, media::XmlWriter::Element parent,
                                                        const CDataMarkers& markers);
};
