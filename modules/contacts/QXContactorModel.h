#pragma once

#include <QString>

#include <memory>

namespace store {
class Model;
}

// The model "QXContactor" of the contact store "Contacter.db": one store for every profile of
// the device, one list per own number.
//
//   QXContactsManagerDataModel  uin (text), listVersion, contacts →> Contact,
//                               cudOperations →> ContactCUDOperationDataModel
//   Contact                     cid, uin, attributes →> QXContactAttribute, contactsManager,
//                               cudOperations (the pending records that concern it)
//   QXContactAttribute          type, value, aid, contact, cudOperation
//   ContactCUDOperationDataModel identifier, kind, cid, attributes →> QXContactAttribute,
//                               contact, contactsManager
//
// Deleting a list deletes its contacts and pending records; deleting a contact or a pending
// record deletes its attribute records; a pending record outlives its contact.
class QXContactorModel {
public:
    static inline const QString kName = QStringLiteral("QXContactor");
    static inline const QString kStoreFileName = QStringLiteral("Contacter.db");
    static inline const QString kListEntity = QStringLiteral("QXContactsManagerDataModel");
    static inline const QString kContactEntity = QStringLiteral("Contact");
    static inline const QString kAttributeEntity = QStringLiteral("QXContactAttribute");
    static inline const QString kOperationEntity = QStringLiteral("ContactCUDOperationDataModel");

    // The finalised model; its classes are registered with the object factory on first use.
    static std::shared_ptr<const store::Model> managedObjectModel();
};
