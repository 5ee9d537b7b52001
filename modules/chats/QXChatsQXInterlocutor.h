#pragma once

#include "modules/chats/QXChatsInterlocutor.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVariantList>

#include <optional>

class QXContextMutable;

// A partner by QX number: one per number in a profile's store, the own number included (the
// author of outgoing messages).
class QXChatsQXInterlocutor : public QXChatsInterlocutor {
public:
    static QString className() { return QStringLiteral("QXChatsQXInterlocutor"); }
    static inline const QString kKeptActivityTimestampKey = QStringLiteral("keptActivityTimestamp");

    // Absent on an interlocutor that never had it.
    std::optional<qint64> qxNumber() const;
    void setQxNumber(std::optional<qint64> number);
    // The time of the latest activity with this person that no stored message holds any more (a
    // line of this device gone with its notification or with the chat's page), as this device
    // stamped it; null when there is none. It outlives the chat, as the conversation does.
    QDateTime keptActivityTimestamp() const;
    void setKeptActivityTimestamp(const QDateTime& at);
    // The kept time becomes `at` when that is later.
    void keepActivityTimestamp(const QDateTime& at);
    // The numbers of the people with a kept time, with the time: one fetch. Empty when the
    // fetch fails.
    static QHash<qint64, QDateTime> keptActivityTimestampsInContext(QXContextMutable& context);

    // The last interlocutor of the number, or none.
    static std::shared_ptr<QXChatsQXInterlocutor> interlocutorForQXNumberInContext(qint64 number, QXContextMutable& context);
    // That one, or a new one with the number inserted in the profile's store (not saved).
    static std::shared_ptr<QXChatsQXInterlocutor> findOrCreateInterlocutorForQXNumberInContext(qint64 number,
                                                                                               QXContextMutable& context);
    // Numbers or decimal texts, each read as a 64-bit number and found or created; a number
    // given twice gives one interlocutor. Elements that read as 0 (empty or not a number) name
    // nobody and are passed over.
    static QXChatsInterlocutorSet interlocutorsWithQXNumbersInContext(const QVariantList& numbers, QXContextMutable& context);
    // The text split at "+", as above.
    static QXChatsInterlocutorSet interlocutorsWithQXNumbersAsStringInContext(const QString& numbers,
                                                                               QXContextMutable& context);
    // The numbers as decimal text, in the set's order; and joined with "+".
    static QStringList qxNumbersWithInterlocutors(const QXChatsInterlocutorSet& interlocutors);
    static QString qxNumbersAsStringWithInterlocutors(const QXChatsInterlocutorSet& interlocutors);
};
