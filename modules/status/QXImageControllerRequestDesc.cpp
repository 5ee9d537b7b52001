/*
 * Turns a picture's addresses and header fields into the key, the URL to load and the cache file
 * path. The key is the plain text of all of them joined; its MD5 names the file in the folder that
 * cachesDirectoryPath prepares. The MD5 memo and the prepared folder are shared by all
 * descriptions and guarded by cacheLock, while the key_ memo belongs to one object and is not
 * locked.
 */
#include "modules/status/QXImageControllerRequestDesc.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "Framework/QXFramework/QXCategories/UIDevice+QXCategory.h"
#include "modules/status/QXImageFiles.h"
#include "platform/foundation/Paths.h"

#include <QDir>
#include <QHash>

namespace {

QHash<QString, QString>& md5Memo()
{
    static QHash<QString, QString> memo;
    return memo;
}

// QMap iterates in key order, so equal fields give equal text whatever order they were set in.
QString describe(const QMap<QString, QString>& fields)
{
    QString text = QStringLiteral("{\n");
    for (auto it = fields.begin(); it != fields.end(); ++it)
        text += QStringLiteral("    %1 = %2;\n").arg(it.key(), it.value());
    return text + QLatin1Char('}');
}

} // namespace

QXImageControllerRequestDesc::QXImageControllerRequestDesc(QUrl lowResURL, QUrl hiResURL)
    : lowResURL_(std::move(lowResURL)), hiResURL_(std::move(hiResURL))
{
}

std::recursive_mutex& QXImageControllerRequestDesc::cacheLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Change the fields before the next key() call: a reference kept beyond it alters the map without
// clearing the key again.
QMap<QString, QString>& QXImageControllerRequestDesc::HTTPFields()
{
    key_.clear(); // the caller may change them
    if (!HTTPFields_)
        HTTPFields_.emplace();
    return *HTTPFields_;
}

QUrl QXImageControllerRequestDesc::URL() const
{
    return isRetina() && !hiResURL_.isEmpty() ? hiResURL_ : lowResURL_;
}

QString QXImageControllerRequestDesc::modifier() const
{
    return isRetina() && !hiResURL_.isEmpty() ? QStringLiteral("@2x") : QString();
}

QString QXImageControllerRequestDesc::key() const
{
    if (!key_.isNull())
        return key_;
    QString key = lowResURL_.toString(QUrl::FullyEncoded);
    if (!hiResURL_.isEmpty())
        key += hiResURL_.toString(QUrl::FullyEncoded);
    if (HTTPFields_)
        key += describe(*HTTPFields_);
    key_ = key;
    return key;
}

QString QXImageControllerRequestDesc::cachesDirectoryPath()
{
    const QString library = fnd::paths::dataRoot() + QStringLiteral("/Library");
    const QString folder = library + QStringLiteral("/images_2.0");
    // Done once per data root rather than on every ask: the paths are formed for every
    // picture shown. Writers make the folder again should it go missing meanwhile.
    std::lock_guard guard(cacheLock());
    // Comparing folders rather than keeping a flag means a changed data root is prepared afresh.
    static QString preparedFor;
    if (preparedFor != folder) {
        qximages::removeItem(library + QStringLiteral("/images"));
        qximages::ensurePlainFolder(folder);
        preparedFor = folder;
    }
    return folder;
}

QString QXImageControllerRequestDesc::cachesPathWithModifier(const QString& modifier) const
{
    const QString k = key();
    QString name;
    {
        std::lock_guard guard(cacheLock());
        auto it = md5Memo().constFind(k);
        if (it == md5Memo().constEnd())
            it = md5Memo().insert(k, md5(k));
        // Copied while the lock is held, because an insert from another thread may move the
        // entries.
        name = *it;
    }
    return cachesDirectoryPath() + QLatin1Char('/') + name + modifier + QLatin1String(".png");
}
