/*
 * Describes the single version of a module's store model, with one event entity.
 */
#include "accounts/QXPLWallDataModel.h"

#include "platform/store/Model.h"

QXModuleDataModel QXPLWallDataModel::dataModel()
{
    QXModuleDataModel::Version version;
    version.name = QStringLiteral("QXPLWallDataModel_1_0");
    // The model is built only when the factory is called, and each call makes a new one.
    version.make = [] {
        using store::AttributeType;
        auto model = store::Model::create();
        model->addEntity(QStringLiteral("PLWallEvent"))
            .addAttribute(QStringLiteral("eventId"), AttributeType::String)
            .addAttribute(QStringLiteral("text"), AttributeType::String)
            .addAttribute(QStringLiteral("date"), AttributeType::Date)
            .addAttribute(QStringLiteral("read"), AttributeType::Boolean);
        model->finalize();
        return model;
    };
    // The only version is also named as the current one, so currentModel finds it by name.
    return QXModuleDataModel(QStringLiteral("QXPLWallDataModel"), {version}, version.name);
}
