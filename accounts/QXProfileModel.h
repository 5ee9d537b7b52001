#pragma once

#include "Framework/QXFramework/QXJSONModel/QXVersionedModel.h"

class QXMessageModel;
class QXNotificationModel;
class QXProfileManagerModel;
class QXToolboxModuleModel;

// One profile (account) in the root store (entity "ProfileModel"). Its password is held in
// memory only: the attribute is not written to the store file, the keychain keeps it.
class QXProfileModel : public QXVersionedModel {
public:
    // A newer "ver" applies the dictionary and takes the version; otherwise a newer "local_ver"
    // applies it keeping the version; otherwise nothing changes.
    void setWithDictionary(const QVariantMap& dictionary) override;
    // Reads the profile keys (see the .cpp for the list); the toolbox entries are always
    // replaced by the dictionary's "toolbox_modules" (none when it has none).
    void versionedSetWithDictionary(const QVariantMap& dictionary) override;
    // "ver", "editable", "id", "name", "attributes"; at level 1 also the local fields, the
    // messages and notifications. Never the password.
    QVariantMap proxyForJsonWithDetailLevel(int level) const override;

    QVariant identifier() const { return valueForKey(QStringLiteral("identifier")); }
    qint64 identifierValue() const { return int64ForKey(QStringLiteral("identifier")); }
    void setIdentifier(qint64 identifier) { setValueForKey(identifier, QStringLiteral("identifier")); }
    QString name() const { return stringForKey(QStringLiteral("name")); }
    bool editable() const { return boolForKey(QStringLiteral("editable")); }
    bool authorized() const { return boolForKey(QStringLiteral("authorized")); }
    QString qxIdentifier() const { return stringForKey(QStringLiteral("qxIdentifier")); }
    QString qxPassword() const { return stringForKey(QStringLiteral("qxPassword")); }
    QString email() const { return stringForKey(QStringLiteral("email")); }
    qint64 localVersion() const { return int64ForKey(QStringLiteral("localVersion")); }
    std::shared_ptr<QXProfileManagerModel> manager() const;
    std::vector<std::shared_ptr<QXToolboxModuleModel>> toolboxModules() const;
    std::vector<std::shared_ptr<QXMessageModel>> messages() const;
    std::shared_ptr<QXMessageModel> lastMessage() const;
    std::vector<std::shared_ptr<QXNotificationModel>> notifications() const;

    // Named attributes ("age", "gender", "city", …).
    QVariant attributeValueForName(const QString& name) const;
    void setAttributeValueForName(const QVariant& value, const QString& name);
    void removeAttributeValueForName(const QString& name);

    // Whether the record or any of its attribute, toolbox-module or active-bundle records has
    // unsaved changes.
    bool hasChanges() const;
    void updateLocalVersion();
    // Turns the toolbox-module and active-bundle records, then the record, back into faults,
    // dropping their unsaved changes.
    void forceFault();

    // A profile template without what a template must never set: the identifier, the number,
    // the password and the authorisation.
    static QVariantMap templateWithoutIdentity(QVariantMap profileTemplate);
    // Gives this (existing) profile only what it does not hold yet: empty fields, attributes
    // of new names, messages and notifications it does not have, a last message when it has
    // none. A value the user, the server or the profile's queue put there is never overwritten
    // or deleted. The toolbox entries are the catalog's and are always the template's.
    void fillFromTemplate(const QVariantMap& profileTemplate);

private:
    // New records of the entity, each filled from its entry, joining the relationship.
    void addNewModels(const QString& relationshipKey, const QString& entityName, const QVariantList& entries);
};
