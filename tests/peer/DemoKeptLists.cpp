/*
 * Moves the account's contacts, its last conversations and the end of its history between the
 * demo's state and the two services that serve them. takeKeptLists first puts kept sections into
 * the services and only then installs the change handlers, which write a whole section back on
 * each later change. An undefined section means nothing was kept yet, so the services' own lists
 * stay.
 */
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
// Called only for a section that exists but fails its reading; an undefined one is no error and
// gives no line.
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
    // The moment of an earlier run; one far ahead would date the whole history ahead, and is
    // brought to now.
    const QJsonValue kept = state_.section(kHistoryTime);
    const auto time = keptTime(kept, 1);
    // A time the reading left as it was needs no new write. One two days ahead, past the slack of
    // 86400 seconds, comes back as the clock's time, differs from the record and is stored below,
    // so that the next run gets the same moment.
    if (time && QJsonValue(*time) == kept)
        return *time;
    if (!kept.isUndefined() && !time)
        unreadable(kHistoryTime);
    state_.setSection(kHistoryTime, time.value_or(now));
    return time.value_or(now);
}

void DemoKeptLists::takeKeptLists()
{
    if (const QJsonValue kept = state_.section(kContacts); !kept.isUndefined()) {
        int left = 0;
        if (!kept.isObject() || !contacts_.restoreAccount(number_, kept.toObject(), &left))
            unreadable(kContacts);
        else if (left > 0)
            std::fprintf(stderr, "qx-demo-server: %d kept contacts cannot be read and are left out\n", left);
    }
    if (const QJsonValue kept = state_.section(kConversations); !kept.isUndefined()) {
        // Each entry on its own: one that cannot be read is left out, the others stay.
        QList<LastConversationsService::Entry> entries;
        int left = 0;
        // A value that is no array gives an empty one here, so the loop does not run and the check
        // after it reports the section. A missing type reads as 0 and fails the test for 1 or 2.
        for (const QJsonValue& value : kept.toArray()) {
            const QJsonObject entry = value.toObject();
            const QString id = entry.value(QStringLiteral("id")).toString();
            const int type = entry.value(QStringLiteral("type")).toInt();
            const auto time = keptTime(entry.value(QStringLiteral("time")));
            if (!id.isEmpty() && (type == 1 || type == 2) && time)
                entries.append({type, id, *time});
            else
                ++left;
        }
        if (!kept.isArray()) {
            unreadable(kConversations);
        } else {
            // An empty kept array still replaces the demo's list: the user may have removed every
            // conversation.
            conversations_.setConversations(entries);
            // The record as read: without what was left out, times brought to the clock.
            keepConversations();
        }
        if (left > 0)
            std::fprintf(stderr, "qx-demo-server: %d kept last conversations cannot be read and are left out\n", left);
    }
    // Set last, so that nothing done while restoring comes through these handlers. They hold this
    // object, which must exist as long as the services can call them.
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
