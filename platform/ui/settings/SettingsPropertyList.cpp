/*
 * Turns the bytes of an XML property list into nested QVariant maps, lists and scalars, or into
 * one error message. libxml2 builds the whole tree first; the document type and the root element
 * are checked next, and then a Reader descends from the single top value, with value() handing
 * containers to dictionary() and array(), which call value() again one level deeper. The Reader's
 * error string is shared state: firstElement() returns null both at the end of the siblings and on
 * stray content, so callers look at the error to tell these apart.
 */
#include "platform/ui/settings/SettingsPropertyList.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <limits>
#include <memory>

namespace ui {

namespace {

// Property lists nest a few levels; a deeper document is refused rather than recursed into.
constexpr int kMaximumDepth = 64;

// Frees the tree on every return path; the nodes the Reader walks belong to it, so results hold
// copies.
struct DocumentFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

QString nodeName(const xmlNode* node)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

bool isBlank(const xmlNode* node)
{
    return node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE
           || (node->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode*>(node)));
}

class Reader {
public:
    QString error;

    // The top value has depth 0 and each container adds one, so depth 64 is still read and 65 is
    // refused. Text is collected only after containers and booleans have been dealt with, because
    // text() rejects child elements.
    std::optional<QVariant> value(const xmlNode* node, int depth)
    {
        if (depth > kMaximumDepth)
            return fail(QStringLiteral("nested too deeply"));
        const QString name = nodeName(node);
        if (name == QLatin1String("dict"))
            return dictionary(node, depth);
        if (name == QLatin1String("array"))
            return array(node, depth);
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            // Stray text inside a boolean makes firstElement() record an error and return null; a
            // value is still returned here, and the error checks of the container or of
            // readSettingsPropertyList refuse the document.
            if (firstElement(node->children))
                return fail(QStringLiteral("<%1/> holds elements").arg(name));
            return QVariant(name == QLatin1String("true"));
        }
        const std::optional<QString> content = text(node);
        if (!content)
            return std::nullopt;
        if (name == QLatin1String("string"))
            return QVariant(*content);
        if (name == QLatin1String("integer")) {
            bool ok = false;
            // Base 10 with surrounding blanks allowed: " 42 " gives 42, while empty text, "0x10"
            // and numbers beyond 64 bits are errors.
            const qlonglong number = content->trimmed().toLongLong(&ok);
            if (!ok)
                return fail(QStringLiteral("not an integer: %1").arg(*content));
            return QVariant(number);
        }
        if (name == QLatin1String("real")) {
            bool ok = false;
            const double number = content->trimmed().toDouble(&ok);
            if (!ok)
                return fail(QStringLiteral("not a real number: %1").arg(*content));
            return QVariant(number);
        }
        if (name == QLatin1String("date")) {
            const QDateTime date = QDateTime::fromString(content->trimmed(), Qt::ISODate);
            if (!date.isValid())
                return fail(QStringLiteral("not a date: %1").arg(*content));
            return QVariant(date);
        }
        if (name == QLatin1String("data")) {
            QByteArray compact = content->toLatin1();
            // Base64 in a property list is usually wrapped and indented, and the strict decoder
            // below would abort at such whitespace.
            compact.replace(' ', "").replace('\n', "").replace('\t', "").replace('\r', "");
            const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(QStringLiteral("<data> is not Base64"));
            return QVariant(*decoded);
        }
        return fail(QStringLiteral("unknown element <%1>").arg(name));
    }

    std::optional<QVariant> fail(const QString& message)
    {
        // The first message stays, as it names the cause; later failures do not replace it.
        if (error.isEmpty())
            error = message;
        return std::nullopt;
    }

    // The next element from `node` on; text between elements must be blank.
    const xmlNode* firstElement(const xmlNode* node)
    {
        for (; node; node = node->next) {
            if (node->type == XML_ELEMENT_NODE)
                return node;
            if (!isBlank(node)) {
                fail(node->type == XML_ENTITY_REF_NODE ? QStringLiteral("entity references are not accepted")
                                                       : QStringLiteral("text outside a value"));
                return nullptr;
            }
        }
        return nullptr;
    }

private:
    std::optional<QString> text(const xmlNode* node)
    {
        QString content;
        // A comment splits text into several nodes, so the pieces are joined: ab, a comment and cd
        // read as "abcd". An empty element has no child and gives an empty string, which is valid
        // for a string but not for a number.
        for (const xmlNode* child = node->children; child; child = child->next) {
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
                content += QString::fromUtf8(reinterpret_cast<const char*>(child->content));
            else if (child->type == XML_ENTITY_REF_NODE)
                return fail(QStringLiteral("entity references are not accepted")), std::nullopt;
            else if (child->type == XML_ELEMENT_NODE)
                return fail(QStringLiteral("<%1> holds elements").arg(nodeName(node))), std::nullopt;
        }
        return content;
    }

    std::optional<QVariant> dictionary(const xmlNode* node, int depth)
    {
        QVariantMap map;
        // Each turn consumes a key and its value: for key a, 1, key b, 2 the first turn reads a
        // and 1, moves `key` on to the 1, and the loop step then finds b. Without that move the
        // value would be taken for the next key. A repeated key keeps its last value.
        for (const xmlNode* key = firstElement(node->children); key; key = firstElement(key->next)) {
            if (nodeName(key) != QLatin1String("key"))
                return fail(QStringLiteral("<dict> holds <%1> where a <key> belongs").arg(nodeName(key)));
            const std::optional<QString> name = text(key);
            if (!name)
                return std::nullopt;
            const xmlNode* valueNode = firstElement(key->next);
            if (!valueNode)
                return error.isEmpty() ? fail(QStringLiteral("key %1 has no value").arg(*name)) : std::nullopt;
            const std::optional<QVariant> entry = value(valueNode, depth + 1);
            if (!entry)
                return std::nullopt;
            map.insert(*name, *entry);
            key = valueNode;
        }
        if (!error.isEmpty())
            return std::nullopt;
        return QVariant(map);
    }

    std::optional<QVariant> array(const xmlNode* node, int depth)
    {
        QVariantList list;
        for (const xmlNode* item = firstElement(node->children); item; item = firstElement(item->next)) {
            const std::optional<QVariant> entry = value(item, depth + 1);
            if (!entry)
                return std::nullopt;
            list.append(*entry);
        }
        if (!error.isEmpty())
            return std::nullopt;
        return QVariant(list);
    }
};

} // namespace

std::optional<QVariant> readSettingsPropertyList(QByteArrayView xml, QString* error)
{
    auto failWith = [error](const QString& message) -> std::optional<QVariant> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    // xmlReadMemory takes the length as an int, so the cast below needs this limit.
    if (xml.size() > std::numeric_limits<int>::max())
        return failWith(QStringLiteral("too large"));
    // No XML_PARSE_NOENT (entities stay references, which are refused below) and no
    // XML_PARSE_DTDLOAD / DTDATTR / DTDVALID: a document type is never fetched or applied.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
    std::unique_ptr<xmlDoc, DocumentFree> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "settings.plist", nullptr, options));
    if (!doc) {
        const xmlError* last = xmlGetLastError();
        return failWith(QStringLiteral("not well-formed XML")
                        + (last && last->message ? QStringLiteral(": ") + QString::fromUtf8(last->message).trimmed()
                                                 : QString()));
    }
    // A document type that only names its identifiers has no children and passes; one with entity
    // or element declarations of its own has them and is refused.
    if (doc->intSubset && doc->intSubset->children)
        return failWith(QStringLiteral("declarations in the document type are not accepted"));
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || nodeName(root) != QLatin1String("plist"))
        return failWith(QStringLiteral("the document is not a property list"));

    Reader reader;
    const xmlNode* top = reader.firstElement(root->children);
    if (!top)
        return failWith(reader.error.isEmpty() ? QStringLiteral("the property list is empty") : reader.error);
    std::optional<QVariant> result = reader.value(top, 0);
    // A second element after the top value is refused here; stray text only sets the error, which
    // the next test catches.
    if (result && reader.firstElement(top->next))
        return failWith(QStringLiteral("more than one value in the property list"));
    if (!result || !reader.error.isEmpty())
        return failWith(reader.error);
    return result;
}

} // namespace ui
