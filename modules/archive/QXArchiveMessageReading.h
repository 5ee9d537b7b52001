#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

// What a message cell reads of a message, whether it is stored in a chat or was fetched from
// the online archive (QXArchiveChatsMessage).
class QXArchiveMessageReading {
public:
    virtual ~QXArchiveMessageReading() = default;

    virtual QString body() const = 0;
    virtual QDateTime timestamp() const = 0;
    // Maps with at least "content" (text): the parts of the body drawn as links.
    virtual QVariantList attachments() const = 0;
    virtual bool acked() const = 0;
};
