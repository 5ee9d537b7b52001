#pragma once

#include "shell/toolbox/QXToolboxEntry.h"
#include "shell/webapps/QXAppModuleModel.h"

#include <memory>

// A web application wrapped as a toolbox entry: in the web applications' place (location 1),
// ordered after the profile's own entries by its order.
class QXAppToolboxModuleModel {
public:
    QXAppToolboxModuleModel(std::shared_ptr<QXAppModuleModel> app, qint64 order)
        : appModuleModel_(std::move(app)), order_(order)
    {
    }

    const std::shared_ptr<QXAppModuleModel>& appModuleModel() const { return appModuleModel_; }
    const std::shared_ptr<QXAppModuleModel>& module() const { return appModuleModel_; }
    qint64 order() const { return order_; }
    qint32 moduleIdentifier() const { return -1; }
    quint32 location() const { return 1; }

    // The entry the toolbox lays out.
    QXToolboxEntry toolboxEntry() const;

private:
    std::shared_ptr<QXAppModuleModel> appModuleModel_;
    qint64 order_ = 0;
};
