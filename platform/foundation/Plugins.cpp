/*
 * Builds the list of paths a plugin may lie at and loads the first that works, remembering its
 * root object by name. A failed path adds its reason and the search goes on; the reasons reach the
 * caller only if no path works.
 */
#include "platform/foundation/Plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPluginLoader>
#include <QPointer>

namespace fnd::plugins {

QStringList candidates(const QString& name)
{
    const QString file = name + QStringLiteral(".so");
    QStringList paths;
    if (QCoreApplication::instance())
        paths << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QX_PLUGIN_INSTALL_DIR_FROM_BIN "/") + file);
    paths << QDir(QStringLiteral(QX_PLUGIN_BUILD_DIR)).filePath(file);
    return paths;
}

QObject* load(const QString& name, QString* error)
{
    static QHash<QString, QPointer<QObject>> loaded;
    // A name never loaded and one whose root object has since been destroyed both give null here,
    // so either goes through the search again.
    if (QObject* root = loaded.value(name))
        return root;
    QStringList reasons;
    for (const QString& path : candidates(name)) {
        if (!QFile::exists(path)) {
            reasons << path + QStringLiteral(": not found");
            continue;
        }
        // The loader may go: a plugin stays loaded until the process ends.
        QPluginLoader loader(path);
        if (QObject* root = loader.instance()) {
            loaded.insert(name, root);
            return root;
        }
        reasons << loader.errorString();
    }
    if (error)
        *error = reasons.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace fnd::plugins
