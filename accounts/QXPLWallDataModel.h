#pragma once

#include "accounts/QXModuleDataModel.h"

// The data model of a retired module that kept its records in the profile stores. A store that
// still holds them is recognised by it and migrated without them.
class QXPLWallDataModel {
public:
    static inline const QString kURLScheme = QStringLiteral("qx-plwall");
    static QXModuleDataModel dataModel();
};
