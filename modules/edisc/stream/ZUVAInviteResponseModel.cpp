/*
 * Reads the invite's answer with an event parser and builds a model only when the five expected
 * values are there. The handlers share the depth, the name being captured and its text; the checks
 * after the parse decide between a model and none.
 */
#include "modules/edisc/stream/ZUVAInviteResponseModel.h"

#include "platform/media/XmlReader.h"

#include <QHash>
#include <QStringList>

ZUVAInviteResponseModel::ZUVAInviteResponseModel(QString streamId, QString streamURL, QString token,
                                                 int tokenValidity, int startChunkNumber)
    : startChunkNumber_(startChunkNumber), tokenValidity_(tokenValidity), streamURL_(std::move(streamURL)),
      token_(std::move(token)), streamId_(std::move(streamId))
{
}

std::optional<ZUVAInviteResponseModel> ZUVAInviteResponseModel::modelWithXMLData(const QByteArray& answer)
{
    // The order matters: the values are picked by index below, with the two integers at 3 and 4.
    static const QStringList names = {QStringLiteral("stream-id"), QStringLiteral("stream-location"),
                                      QStringLiteral("token"), QStringLiteral("token-validity"),
                                      QStringLiteral("start-chunk-number")};
    QHash<QString, QString> values;
    int depth = 0;
    QString capturing; // the root's child whose text is being read
    QString text;
    media::XmlReader::Handlers handlers;
    handlers.startElement = [&](const QString& name, const QHash<QString, QString>&) {
        ++depth;
        // The root is at depth 1, so its children are at depth 2. A name already stored is not
        // captured again, which keeps the first of several.
        if (depth == 2 && capturing.isEmpty() && names.contains(name) && !values.contains(name)) {
            capturing = name;
            text.clear();
        }
    };
    handlers.characters = [&](const QString& piece) {
        // Text may come in several pieces, and that of nested elements is added too: "ab" followed
        // by a child holding "cd" gives "abcd".
        if (!capturing.isEmpty())
            text += piece;
    };
    handlers.endElement = [&](const QString&) {
        if (depth == 2 && !capturing.isEmpty()) {
            // An empty element is stored as well and counts as present.
            values.insert(capturing, text);
            capturing.clear();
        }
        --depth;
    };
    // Only listed names are stored, each once, so equal sizes mean that none is lacking.
    if (!media::XmlReader::parse(answer, handlers) || values.size() != names.size())
        return std::nullopt;
    bool validityRead = false;
    bool chunkRead = false;
    const int validity = values.value(names[3]).trimmed().toInt(&validityRead);
    const int chunk = values.value(names[4]).trimmed().toInt(&chunkRead);
    if (!validityRead || !chunkRead)
        return std::nullopt;
    return ZUVAInviteResponseModel(values.value(names[0]).trimmed(), values.value(names[1]).trimmed(),
                                   values.value(names[2]).trimmed(), validity, chunk);
}
