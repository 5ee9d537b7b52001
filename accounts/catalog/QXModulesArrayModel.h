#pragma once

#include "Framework/QXFramework/QXJSONModel/QXItemsArrayModel.h"

class QXModuleModel;

// The catalog's list of modules (entity "ModulesArrayModel", one record in the root store).
class QXModulesArrayModel : public QXItemsArrayModel {
public:
    QString itemEntityName() const override { return QStringLiteral("ModuleModel"); }

    std::shared_ptr<QXModuleModel> moduleForIdentifier(qint32 identifier) const;
    // The first module of the list whose scheme is the text; null when none has it.
    std::shared_ptr<QXModuleModel> moduleForScheme(const QString& scheme) const;
};
