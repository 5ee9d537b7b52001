/*
 * Holds a conference's members in a map ordered by number, with its properties, and turns the
 * numbers into contacts and into a name to show. A member stored with privileges 0 would look like
 * no member to privilegeForUser, so the constructor and updateUserWithPermission keep zeros out.
 * Contacts come from the context's interlocutors manager, asked anew at each call.
 */
#include "modules/chats/QXConference.h"

#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "platform/ui/IndexedCollation.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

QXConference::QXConference(const Users& users, const QVariantMap& properties) : properties_(properties)
{
    for (const auto& [user, privileges] : users)
        if (privileges != 0)
            users_.emplace(user, privileges);
}

std::shared_ptr<QXConference> QXConference::conferenceWithUsersAndProperties(const Users& users,
                                                                             const QVariantMap& properties)
{
    return std::make_shared<QXConference>(users, properties);
}

std::vector<qint64> QXConference::users() const
{
    std::vector<qint64> numbers;
    numbers.reserve(users_.size());
    for (const auto& entry : users_)
        numbers.push_back(entry.first);
    return numbers;
}

qint32 QXConference::privilegeForUser(qint64 user) const
{
    const auto found = users_.find(user);
    return found == users_.end() ? 0 : found->second;
}

qsizetype QXConference::updateUserWithPermission(qint64 user, qint32 privileges)
{
    if (privileges == 0) {
        removeUser(user);
        return -1;
    }
    users_[user] = privileges;
    // With members 10, 20 and 30, an update of 20 gives 1. A new lower number shifts the positions
    // after it, so a position holds only until the members change.
    return qsizetype(std::distance(users_.begin(), users_.find(user)));
}

void QXConference::removeUser(qint64 user)
{
    users_.erase(user);
}

void QXConference::removeAllUsers()
{
    users_.clear();
}

QXConference::Interlocutors QXConference::interlocutorsInContext(QXContextMutable& context) const
{
    Interlocutors interlocutors;
    const auto manager = context.interlocutorsManager();
    if (!manager)
        return interlocutors;
    // A number the manager has no contact for is passed over, so the result can be shorter than
    // users() and its positions need not match.
    for (const qint64 user : users())
        if (const auto contact = manager->contactWithUin(user))
            interlocutors.push_back(contact);
    return interlocutors;
}

QXConference::Interlocutors QXConference::interlocutorsSortedInContext(QXContextMutable& context) const
{
    Interlocutors interlocutors = interlocutorsInContext(context);
    // Plain character order, not the locale's as in nameOfMembersInContext; equal names stay in
    // ascending order of number.
    std::stable_sort(interlocutors.begin(), interlocutors.end(),
                     [](const auto& a, const auto& b) { return a->showName() < b->showName(); });
    return interlocutors;
}

QString QXConference::nameInContext(QXContextMutable& context) const
{
    const QString own = name();
    if (!own.isEmpty())
        return own;
    const std::vector<qint64> members = users();
    return nameOfMembersInContext(QList<qint64>(members.begin(), members.end()), context);
}

QString QXConference::nameOfMembersInContext(const QList<qint64>& members, QXContextMutable& context)
{
    const QString ownNumber = context.profile() ? context.profile()->qxId() : QString();
    const auto manager = context.interlocutorsManager();
    QStringList names;
    for (const qint64 member : members) {
        const auto interlocutor = manager ? manager->contactWithUin(member) : nullptr;
        if (!interlocutor || interlocutor->uinString() == ownNumber)
            continue;
        const QString shown = interlocutor->showName();
        // Members shown alike give the name once: the shown names b, a and b become "a, b".
        if (!names.contains(shown))
            names << shown;
    }
    // Also reached when there is no manager or it knows none of the members, not only when the own
    // number is alone.
    if (names.isEmpty())
        return context.profile() ? context.profile()->name() : QString();
    const QCollator collator = ui::IndexedCollation::nameCollator();
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names.join(QStringLiteral(", "));
}
