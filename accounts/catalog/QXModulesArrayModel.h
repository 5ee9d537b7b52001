#pragma once

#include "Framework/QXFramework/QXJSONModel/QXItemsArrayModel.h"

class QXModuleModel;

// The catalog's list of modules (entity "ModulesArrayModel", one record in the root store).
class QXModulesArrayModel : public QXItemsArrayModel {
public:
    QString itemEntityName() const override { return QStringLiteral("ModuleModel"); }

    // The catalog's records are made anew from every list applied, which happens at each start;
    // the states the modules saved in them are carried over to the new record of the same
    // module, since a saved state must survive restarts.
    void versionedSetWithDictionary(const QVariantMap& dictionary) override;

    std::shared_ptr<QXModuleModel> moduleForIdentifier(qint32 identifier) const;
    // The first module of the list whose scheme is the text; null when none has it.
    std::shared_ptr<QXModuleModel> moduleForScheme(const QString& scheme) const;
};
