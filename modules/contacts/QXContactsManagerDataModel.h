#pragma once

#include "platform/store/Object.h"

#include <QHash>
#include <QSet>

#include <cstddef>
#include <optional>
#include <vector>

class QXContactCUDOperationDataModel;
class QXContactDataModel;
class QXContactsManagerImpl;

// One contact list of the contact store (entity "QXContactsManagerDataModel"): the own number
// it belongs to, the server's list version it holds, its contacts and its pending operations.
//
// The manager working on the list is its owner (only on the list of the manager's main store
// context; not kept alive). Every change announcement of "contacts" is repeated to the owner
// under the same key, so whoever observes the manager's contacts sees every change of the list.
class QXContactsManagerDataModel : public store::Object {
public:
    QXContactsManagerDataModel();
    ~QXContactsManagerDataModel() override;

    QString uin() const { return stringForKey(QStringLiteral("uin")); }
    void setUin(const QString& uin) { setValueForKey(uin, QStringLiteral("uin")); }
    // None when the list has no version at all (a new list has 0).
    std::optional<qint64> listVersion() const;
    void setListVersion(std::optional<qint64> version);

    // The list's contacts, kept alive while the list object is (as the objects of a fired
    // relationship are): their live data stay bound and their caches filled.
    std::vector<std::shared_ptr<QXContactDataModel>> contacts() const;
    // The list's contacts of the number (of any of the numbers), in the list's order, found
    // through an index rather than a pass over the list: an incoming text asks this.
    std::vector<std::shared_ptr<QXContactDataModel>> contactsWithUin(qint64 uin) const;
    std::vector<std::shared_ptr<QXContactDataModel>> contactsWithUins(const QSet<qint64>& uins) const;
    std::vector<std::shared_ptr<QXContactCUDOperationDataModel>> cudOperations() const;
    // The pending records in ascending order of their identifier.
    std::vector<std::shared_ptr<QXContactCUDOperationDataModel>> cudOperationsInOrder() const;

    std::shared_ptr<QXContactsManagerImpl> owner() const { return owner_.lock(); }
    void setOwner(const std::shared_ptr<QXContactsManagerImpl>& owner);

    void willTurnIntoFault() override;
    void prepareForDeletion() override;

private:
    std::weak_ptr<QXContactsManagerImpl> owner_;
    fnd::Observation contactsRelay_;
    mutable fnd::Observation contactsWatch_;
    mutable std::vector<std::shared_ptr<QXContactDataModel>> contactsHeld_;
    mutable bool contactsHeldValid_ = false;
    // Places in contactsHeld_ by number, for the list and numbers' generation it was made at.
    mutable QHash<qint64, std::vector<std::size_t>> uinIndex_;
    mutable std::optional<quint64> uinIndexGeneration_;

    const std::vector<std::shared_ptr<QXContactDataModel>>& heldContacts() const;
    const QHash<qint64, std::vector<std::size_t>>& uinIndex() const;
    void dropHeldContacts();
};
