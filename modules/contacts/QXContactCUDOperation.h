#pragma once

#include "platform/store/ObjectID.h"

#include <QJsonObject>
#include <QList>
#include <QVariantMap>

#include <memory>
#include <optional>

class QXContactCreateOperation;
class QXContactCUDOperationDataModel;
class QXContactDataModel;
class QXContactsManagerDataModel;

// One change of a contact, made by a screen for the user's change or by the import from the
// server's list: the contact's server id, the store object id of the contact and an ordered
// list of attribute entries. An entry is a map with "type" (an attribute type), "value" (a
// text; an entry without one deletes the attribute) and optionally "aid" (the server's
// attribute id, a number). Entries added through setAttr hold at most one entry per type.
//
// The base class is the change that does nothing; QXContactCreateOperation,
// QXContactUpdateOperation and QXContactDeleteOperation are the real ones.
class QXContactCUDOperation : public std::enable_shared_from_this<QXContactCUDOperation> {
public:
    enum Kind : qint32 { KindNone = 0, KindCreate = 1, KindUpdate = 2, KindDelete = 3 };
    using Entry = QVariantMap;

    // init: no entries.
    QXContactCUDOperation();
    // initWithContact: the contact's cid and object id; no entries.
    explicit QXContactCUDOperation(const QXContactDataModel& contact);
    // initWithModel: the pending record's cid, its contact's object id and one entry per
    // attribute record (type, value when present, aid when present).
    explicit QXContactCUDOperation(const QXContactCUDOperationDataModel& record);
    // initWithJSONDictionary: a server entry {"cid", "attributes": [{"type", "value", "aid"}],
    // "gids"}: its cid; an entry for every attribute object with a text type and a text value
    // (a null or missing value is not an entry); then "_FlagBlocked", "_FlagFavourite" and
    // "_FlagBot" as "1" or "0" by the groups 1, 3 and 4 in "gids".
    explicit QXContactCUDOperation(const QJsonObject& serverEntry);
    virtual ~QXContactCUDOperation();

    virtual Kind kind() const { return KindNone; }

    const std::optional<qint64>& cid() const { return cid_; }
    void setCid(std::optional<qint64> cid) { cid_ = cid; }
    const store::ObjectID& contactModelID() const { return contactModelID_; }
    void setContactModelID(const store::ObjectID& id) { contactModelID_ = id; }

    // ---- Entries ----
    const QList<Entry>& attributes() const { return attributes_; }
    void setAttributes(const QList<Entry>& attributes);
    // The last entry of the type, or none.
    std::optional<Entry> getAttrForType(const QString& type) const;
    // Replaces the value of the entry of that type (removes it when the new entry has none,
    // keeping the entry's other keys), or appends a copy of the entry.
    void setAttr(const Entry& entry);

    // Typed entries. A setter given no value writes an entry of the type alone (a deletion).
    // The forms with an aid write it into a new entry (an existing entry keeps its own).
    void setShowName(const QString& value);
    void setShowNameWithAid(const QString& value, std::optional<qint64> aid);
    void setFirstName(const QString& value);
    void setFirstNameWithAid(const QString& value, std::optional<qint64> aid);
    void setLastName(const QString& value);
    void setLastNameWithAid(const QString& value, std::optional<qint64> aid);
    void setNickName(const QString& value);
    void setNickNameWithAid(const QString& value, std::optional<qint64> aid);
    void setHomePhone(const QString& value);
    void setHomePhoneWithAid(const QString& value, std::optional<qint64> aid);
    void setMobilePhone(const QString& value);
    void setMobilePhoneWithAid(const QString& value, std::optional<qint64> aid);
    void setEmail(const QString& value);
    void setEmailWithAid(const QString& value, std::optional<qint64> aid);
    void setWww(const QString& value);
    void setWwwWithAid(const QString& value, std::optional<qint64> aid);
    QString showName() const { return textOfType(QStringLiteral("ShowName")); }
    QString firstName() const { return textOfType(QStringLiteral("FirstName")); }
    QString lastName() const { return textOfType(QStringLiteral("LastName")); }
    QString nickName() const { return textOfType(QStringLiteral("NickName")); }
    QString homePhone() const { return textOfType(QStringLiteral("HomePhone")); }
    QString mobilePhone() const { return textOfType(QStringLiteral("MobilePhone")); }
    QString email() const { return textOfType(QStringLiteral("Email")); }
    QString www() const { return textOfType(QStringLiteral("WwwAddress")); }
    void setQxNumber(std::optional<quint64> number);
    // The "QXNumber" value read as a number (0 when there is none).
    quint64 qxNumber() const;
    void setFlagFriend(std::optional<bool> flag);
    bool flagFriend() const;
    void setFlagNoArchive(std::optional<bool> flag);
    bool flagNoArchive() const;
    void setFlagBlocked(std::optional<bool> flag);
    bool flagBlocked() const;
    void setFlagFavourite(std::optional<bool> flag);
    bool flagFavourite() const;
    // Records the bot flag it replaces as "_PrevFlagBot" first ("0" when there was none).
    void setFlagBot(std::optional<bool> flag);
    bool flagBot() const;
    void setPrevFlagBlocked(std::optional<bool> flag);
    bool prevFlagBlocked() const;
    void setPrevFlagFavourite(std::optional<bool> flag);
    bool prevFlagFavourite() const;
    void setPrevFlagBot(std::optional<bool> flag);
    bool prevFlagBot() const;
    void setAvatarVersion(std::optional<qint64> version);
    qint64 avatarVersion() const;

    // ---- Work ----
    // Shows the change in the list's store (the base does nothing).
    virtual void performOn(QXContactsManagerDataModel& list);
    // Every entry applied to the contact (setAttributeForTypeAid): a value is written or
    // inserted, an entry without one deletes the attribute.
    void setAttributesToContact(QXContactDataModel& contact) const;
    // Kind, cid and one new attribute record per entry.
    void setAttributesToModel(QXContactCUDOperationDataModel& record) const;
    // This (earlier) operation combined with a later one of the same contact; none when the
    // two cancel out. May change this operation.
    virtual std::shared_ptr<QXContactCUDOperation> operationByCombineWith(
        const std::shared_ptr<QXContactCUDOperation>& later);
    // Adds, for every entry of an exported type that has none yet, the entry "_Base<type>"
    // with the contact's current value of the type (none when it has none): what the server
    // held before this change. Earlier notes are kept.
    void noteBaseValuesOfContact(const QXContactDataModel& contact);
    // A create with the same cid and entries, without a contact object id.
    std::shared_ptr<QXContactCreateOperation> operationToCreateContact() const;
    // Some entry has a value and an exported type / has no value and an exported type.
    bool isCreateUpdate() const;
    bool isDelete() const;
    // The entry of a create/update request: {"attributes": […], "gids": […], "cid"}.
    QJsonObject proxyForJsonCreateUpdate() const;
    // The entry of a delete request: {"aids": […], "gids": […], "cid"}.
    QJsonObject proxyForJsonDelete() const;

    // The merge of a contact's pending operation (first slot) with the one the server's list
    // asks for (second slot): on return the first slot holds what to perform on the store and
    // the second what to keep pending for the server (either may be none).
    static void mergeOperationsLocalServer(std::shared_ptr<QXContactCUDOperation>& local,
                                           std::shared_ptr<QXContactCUDOperation>& server);

    // An id of a server answer: a whole JSON number, or a text of decimal digits; anything else
    // (a fraction, a negative number, another kind of value) is no id.
    static std::optional<qint64> idFromJson(const QJsonValue& value);

protected:
    // The later operation's entries applied one by one through setAttr, except notes of the
    // values before a change that this operation holds already (the earliest note stands).
    void takeEntriesOf(const QXContactCUDOperation& later);
    // Keeps the entries in the shape of the kind (after every change of the entries).
    virtual void attributesDidChange() {}
    QList<Entry>& mutableAttributes() { return attributes_; }

private:
    QString textOfType(const QString& type) const;
    bool flagOfType(const QString& type) const;
    void setTextOfType(const QString& type, const QString& value, std::optional<qint64> aid);
    void setFlagOfType(const QString& type, std::optional<bool> flag);

    std::optional<qint64> cid_;
    store::ObjectID contactModelID_;
    QList<Entry> attributes_;
};
