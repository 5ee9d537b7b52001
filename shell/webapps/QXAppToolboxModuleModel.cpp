/*
 * Turns one web application's model into the entry the toolbox shows, marked as a web application;
 * location and order come from this object, not from the model.
 */
#include "shell/webapps/QXAppToolboxModuleModel.h"

QXToolboxEntry QXAppToolboxModuleModel::toolboxEntry() const
{
    QXToolboxEntry entry;
    entry.type = appModuleModel_->type;
    entry.scheme = appModuleModel_->scheme;
    entry.contentURL = appModuleModel_->contentURL();
    entry.name = appModuleModel_->name;
    entry.iconURL = appModuleModel_->iconURL();
    entry.installed = appModuleModel_->isInstalled();
    entry.identifier = appModuleModel_->identifier();
    entry.location = location();
    entry.order = order_;
    entry.webApp = true;
    return entry;
}
