#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>
#include <vector>

class QXChatsInterlocutorContact;
class QXContextMutable;

// A conference (group chat) the profile takes part in, as the messages controller keeps it in
// memory by id: its members with their privileges and the properties the server sent. It is
// not stored; the conference's chat is, linked only by the conference id. Main thread only.
class QXConference {
public:
    // Member number -> privileges; privileges 0 mean "no member" and are never kept.
    using Users = std::map<qint64, qint32>;
    using Interlocutors = std::vector<std::shared_ptr<QXChatsInterlocutorContact>>;

    static inline const QString kNameKey = QStringLiteral("name");
    static inline const QString kTitleKey = QStringLiteral("title");
    static inline const QString kAvatarKey = QStringLiteral("avatar");

    // initWithUsers:andProperties: (a member given privileges 0 is left out).
    QXConference(const Users& users, const QVariantMap& properties);
    static std::shared_ptr<QXConference> conferenceWithUsersAndProperties(const Users& users,
                                                                          const QVariantMap& properties);

    // The member numbers, ascending.
    std::vector<qint64> users() const;
    qsizetype usersCount() const { return qsizetype(users_.size()); }
    const Users& usersAndPrivileges() const { return users_; }
    // 0 when the number is no member.
    qint32 privilegeForUser(qint64 user) const;
    // Privileges 0 remove the member and give -1; other values are stored and give the
    // member's position in users().
    qsizetype updateUserWithPermission(qint64 user, qint32 privileges);
    void removeUser(qint64 user);
    void removeAllUsers();

    const QVariantMap& properties() const { return properties_; }
    void setProperties(const QVariantMap& properties) { properties_ = properties; }
    QString name() const { return properties_.value(kNameKey).toString(); }
    void setName(const QString& name) { properties_.insert(kNameKey, name); }
    QString title() const { return properties_.value(kTitleKey).toString(); }
    void setTitle(const QString& title) { properties_.insert(kTitleKey, title); }
    QString avatar() const { return properties_.value(kAvatarKey).toString(); }
    void setAvatar(const QString& avatar) { properties_.insert(kAvatarKey, avatar); }

    // The members as chat partners of the context's interlocutors manager, in users() order;
    // and sorted by shown name.
    Interlocutors interlocutorsInContext(QXContextMutable& context) const;
    Interlocutors interlocutorsSortedInContext(QXContextMutable& context) const;
    // The "name" property when it is not empty; else the other members' shown names (each
    // once, the own number left out) in the user's locale order, case ignored, joined with
    // ", "; else, with nobody else left, the profile's own name.
    QString nameInContext(QXContextMutable& context) const;
    // The same name made from member numbers alone (no "name" property): what a conference the
    // server no longer knows is called after the members its chat keeps.
    static QString nameOfMembersInContext(const QList<qint64>& members, QXContextMutable& context);

private:
    Users users_;
    QVariantMap properties_;
};
