#pragma once

#include "modules/archive/QXArchiveMessageReading.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>

// One message of the online archive, shown by the chat screens' message cells beside stored
// messages; never stored.
class QXArchiveChatsMessage : public QXArchiveMessageReading {
public:
    QString body() const override { return body_; }
    void setBody(const QString& body) { body_ = body; }
    QDateTime timestamp() const override { return timestamp_; }
    void setTimestamp(const QDateTime& timestamp) { timestamp_ = timestamp; }
    // Maps with "content" and "qxMessageID", as the archive client reads them.
    QVariantList attachments() const override { return attachments_; }
    void setAttachments(const QVariantList& attachments) { attachments_ = attachments; }
    bool acked() const override { return acked_; }
    void setAcked(bool acked) { acked_ = acked; }
    QString messageId() const { return messageId_; }
    void setMessageId(const QString& id) { messageId_ = id; }
    QString conversationId() const { return conversationId_; }
    void setConversationId(const QString& id) { conversationId_ = id; }
    bool read() const { return read_; }
    void setRead(bool read) { read_ = read; }
    qint64 order() const { return order_; }
    void setOrder(qint64 order) { order_ = order; }

private:
    QString body_;
    QDateTime timestamp_;
    QVariantList attachments_;
    bool acked_ = false;
    QString messageId_;
    QString conversationId_;
    bool read_ = false;
    qint64 order_ = 0;
};
