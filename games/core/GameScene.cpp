/*
 * Keeps one process-wide table from class name to factory, so a scene can be made from its name
 * alone; a name has to be registered before makeScene is asked for it, else the answer is null.
 */
#include "games/core/GameScene.h"

#include <QHash>

namespace {

QHash<QString, GameScene::Maker>& makers()
{
    // Built on first use, so a registration that runs during another source file's static
    // initialisation still finds a constructed table.
    static QHash<QString, GameScene::Maker> table;
    return table;
}

} // namespace

void GameScene::registerSceneClass(const QString& className, Maker maker)
{
    if (maker)
        makers().insert(className, std::move(maker));
    else
        makers().remove(className);
}

std::shared_ptr<GameScene> GameScene::makeScene(const QString& className,
                                                const std::shared_ptr<QXContextMutable>& context,
                                                const QString& appID, const QString& opponentName,
                                                const QString& oppID)
{
    const auto it = makers().constFind(className);
    if (it == makers().cend())
        return nullptr;
    return (*it)(context, appID, opponentName, oppID);
}
