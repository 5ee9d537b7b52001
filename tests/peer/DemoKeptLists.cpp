#include "tests/peer/DemoKeptLists.h"

#include "tests/peer/ContactListService.h"
#include "tests/peer/DemoKeptNumbers.h"
#include "tests/peer/DemoState.h"
#include "tests/peer/LastConversationsService.h"


#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <utility>

namespace peer {

namespace {

const QString kContacts = QStringLiteral("contacts");
const QString kConversations = QStringLiteral("lastConversations");
const QString kHistoryTime = QStringLiteral("historyTime");
void unreadable(const QString& section)
{
    std::fprintf(stderr, "qx-demo-server: the kept %s cannot be read, the demo's own are used\n", qPrintable(section));
}

} // namespace

DemoKeptLists::DemoKeptLists(DemoState& state, ContactListService& contacts, LastConversationsService& conversations,
                             QString number)
    : state_(state), contacts_(contacts), conversations_(conversations), number_(std::move(number))
{
}

qint64 DemoKeptLists::historyTime(qint64 now)
{
    // The moment of an earlier run: a later one is no such moment, and would date the whole
    // history ahead.
    const QJsonValue kept = state_.section(kHistoryTime);
    if (const auto time = keptNumber<qint64>(kept, 1, now + kKeptClockSlack))
        return *time;
    if (!kept.isUndefined())
        unreadable(kHistoryTime);
    state_.setSection(kHistoryTime, now);
    return now;
}

void DemoKeptLists::takeKeptLists()
{
    if (const QJsonValue kept = state_.section(kContacts); !kept.isUndefined())
        if (!kept.isObject() || !contacts_.restoreAccount(number_, kept.toObject()))
            unreadable(kContacts);
    if (const QJsonValue kept = state_.section(kConversations); !kept.isUndefined()) {
        // Each time one the demo gave: none after now.
        QList<LastConversationsService::Entry> entries;
        bool readable = kept.isArray();
        for (const QJsonValue& value : kept.toArray()) {
            const QJsonObject entry = value.toObject();
            const QString id = entry.value(QStringLiteral("id")).toString();
            const int type = entry.value(QStringLiteral("type")).toInt();
            const auto time = keptTime(entry.value(QStringLiteral("time")));
            readable = readable && !id.isEmpty() && (type == 1 || type == 2) && time;
            entries.append({type, id, time.value_or(0)});
        }
        if (readable)
            conversations_.setConversations(entries);
        else
            unreadable(kConversations);
    }
    contacts_.onChange = [this](const QString& number) {
        if (number == number_)
            keepContacts();
    };
    conversations_.onChange = [this] { keepConversations(); };
}

void DemoKeptLists::keepContacts()
{
    state_.setSection(kContacts, contacts_.accountRecord(number_));
}

void DemoKeptLists::keepConversations()
{
    QJsonArray entries;
    for (const LastConversationsService::Entry& entry : conversations_.conversations())
        entries.append(QJsonObject{{QStringLiteral("type"), entry.interlocutorType},
                                   {QStringLiteral("id"), entry.interlocutorId},
                                   {QStringLiteral("time"), entry.lastMessageTime}});
    state_.setSection(kConversations, entries);
}

} // namespace peer
