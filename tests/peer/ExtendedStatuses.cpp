/*
 * Keeps a table of named, versioned entries per user number and serialises it into packet 68
 * bodies. The setters only change the table; connected sessions hear of a change when announce is
 * called, while new logins get the table through the observer registered in the constructor. Both
 * sending paths build their bytes in body, so the two share one layout.
 */
#include "tests/peer/ExtendedStatuses.h"

#include "tests/peer/IMServer.h"
#include "tests/peer/IMSession.h"

#include <QtEndian>

namespace peer {

ExtendedStatuses::ExtendedStatuses(IMServer& server) : server_(server)
{
    // The observer captures this and the server offers no call to remove it, so this object has to
    // outlive the server's last accepted login.
    server_.addLoginObserver([this](IMSession& session) { sendDump(session); });
}

void ExtendedStatuses::setEntry(std::uint32_t number, Entry entry)
{
    auto& entries = entries_[number];
    // Names stay unique within a user: a match is overwritten in place and keeps its position, a
    // new name goes to the end.
    for (Entry& known : entries) {
        if (known.name == entry.name) {
            known = std::move(entry);
            return;
        }
    }
    entries.push_back(std::move(entry));
}

void ExtendedStatuses::setAvatar(std::uint32_t number, std::uint32_t version, const QDateTime& timestamp)
{
    setEntry(number, {QByteArrayLiteral("avatar"), QByteArray::number(timestamp.toSecsSinceEpoch()), version});
}

void ExtendedStatuses::setPublicDirectory(std::uint32_t number, const QByteArray& timestamp)
{
    setEntry(number, {QByteArrayLiteral("pubdir"), timestamp, 1});
}

void ExtendedStatuses::setGift(std::uint32_t number, const QByteArray& xml)
{
    setEntry(number, {QByteArrayLiteral("Gift"), xml, 1});
}

// Numbers and lengths are little-endian 32-bit words. With flags 0, user 5 and one entry "Gift"
// with version 1 and data "ab", the words are 0, 1, 5, 1, 4, then "Gift", 1, 2, then "ab": 34
// bytes.
QByteArray ExtendedStatuses::body(std::uint32_t flags, const std::map<std::uint32_t, std::vector<Entry>>& users)
{
    QByteArray body;
    const auto word = [&body](std::uint32_t value) {
        char bytes[4];
        qToLittleEndian(value, bytes);
        body.append(bytes, 4);
    };
    word(flags);
    word(std::uint32_t(users.size()));
    for (const auto& [number, entries] : users) {
        word(number);
        word(std::uint32_t(entries.size()));
        for (const Entry& entry : entries) {
            word(std::uint32_t(entry.name.size()));
            body += entry.name;
            word(entry.version);
            word(std::uint32_t(entry.data.size()));
            body += entry.data;
        }
    }
    return body;
}

void ExtendedStatuses::announce(std::uint32_t number)
{
    const auto found = entries_.find(number);
    if (found == entries_.end())
        return;
    const QByteArray packet = body(0, {{number, found->second}});
    // A session has an account once its login passes the checks, so one whose verdict is still
    // held or delayed is included too.
    for (IMSession* session : server_.sessions())
        if (session->account())
            session->send(kPacket, packet);
}

void ExtendedStatuses::sendDump(IMSession& session)
{
    // With an empty table the client gets just the end marker, eight bytes holding flag 2 and a
    // user count of 0.
    if (!entries_.empty())
        session.send(kPacket, body(0, entries_));
    session.send(kPacket, body(kDumpEndFlag, {}));
}

} // namespace peer
