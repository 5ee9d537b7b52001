// The contact list as the client tells it to the server: single additions and removals, and
// the whole list in parts.
#include "protocol/QXNetwork.h"

#include <QtEndian>

#include <algorithm>
#include <unordered_set>

namespace {

constexpr qsizetype kContactEntryLength = 5;

// One contact entry: the QX number, then the low byte of the type.
void appendContactEntry(QByteArray& data, qint32 qxNumber, qint32 type)
{
    char entry[kContactEntryLength];
    qToLittleEndian(static_cast<std::uint32_t>(qxNumber), entry);
    entry[4] = static_cast<char>(type & 0xFF);
    data.append(entry, kContactEntryLength);
}

} // namespace

void QXNetwork::sendAddContactType(qint32 qxNumber, qint32 type)
{
    QByteArray body;
    appendContactEntry(body, qxNumber, type);
    QX_sendPacketWithData(kPacketAddContact, body);
}

void QXNetwork::sendDeleteContactType(qint32 qxNumber, qint32 type)
{
    QByteArray body;
    appendContactEntry(body, qxNumber, type);
    QX_sendPacketWithData(kPacketDeleteContact, body);
}

void QXNetwork::sendContactListNotification(const std::vector<std::shared_ptr<const QXContactListContact>>& contacts)
{
    const auto partLength = static_cast<qsizetype>(kContactListEntriesPerPart) * kContactEntryLength;
    QByteArray part;
    part.reserve(std::min<qsizetype>(static_cast<qsizetype>(contacts.size()) * kContactEntryLength, partLength));
    std::unordered_set<qint32> sent;
    for (const auto& contact : contacts) {
        if (!contact)
            continue;
        const qint32 qxNumber = contact->qxNumber();
        if (qxNumber == 0 || !sent.insert(qxNumber).second)
            continue;
        // A full part goes out only once another entry follows it, so the last part is never empty.
        if (part.size() >= partLength) {
            QX_sendPacketWithData(kPacketContactListPart, part);
            part.clear();
        }
        appendContactEntry(part, qxNumber, contact->contactType());
    }
    if (part.isEmpty())
        QX_sendPacketWithData(kPacketContactListEmpty);
    else
        QX_sendPacketWithData(kPacketContactListLastPart, part);
}
