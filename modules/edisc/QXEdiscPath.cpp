#include "modules/edisc/QXEdiscPath.h"

QString QXEdiscPath::scopeForFolderMode(int mode)
{
    switch (mode) {
    case QXEdiscFolderModeUser: return QStringLiteral("user");
    case QXEdiscFolderModeOutbox: return QStringLiteral("outbox");
    case QXEdiscFolderModeInbox: return QStringLiteral("inbox");
    case QXEdiscFolderModeFriends: return QStringLiteral("friends");
    case QXEdiscFolderModeTop: return QStringLiteral("");
    default: return QString();
    }
}

QString QXEdiscPath::parentURLForFolderMode(int mode)
{
    switch (mode) {
    case QXEdiscFolderModeUser: return QStringLiteral("/user");
    case QXEdiscFolderModeOutbox: return QStringLiteral("/outbox");
    case QXEdiscFolderModeInbox: return QStringLiteral("/inbox");
    case QXEdiscFolderModeFriends: return QStringLiteral("/friends");
    case QXEdiscFolderModeTop: return QStringLiteral("/");
    default: return QString();
    }
}

QXEdiscPath QXEdiscPath::pathForFolderMode(int mode)
{
    QXEdiscPath path;
    path.operation_ = QStringLiteral("file");
    path.scope_ = scopeForFolderMode(mode);
    path.parentURL_ = parentURLForFolderMode(mode);
    path.nameSlot_ = QStringLiteral("me");
    path.path_ = QStringLiteral("/");
    return path;
}

QString QXEdiscPath::pathJoin(const QString& base, const QString& component)
{
    if (component.isEmpty() || component == QStringLiteral("/"))
        return base;
    if (base.isEmpty())
        return component.startsWith(QLatin1Char('/')) ? component.mid(1) : component;
    QString left = base;
    while (left.endsWith(QLatin1Char('/')))
        left.chop(1);
    QString right = component;
    while (right.startsWith(QLatin1Char('/')))
        right.remove(0, 1);
    return left + QLatin1Char('/') + right;
}

QString QXEdiscPath::url() const
{
    QString text;
    for (const QString* part : {&nameSlot_, &operation_, &scope_, &path_})
        if (!part->isNull())
            text = pathJoin(text, *part);
    return text;
}

QString QXEdiscPath::actionURL() const
{
    return name_.isNull() ? parentURL_ : pathJoin(parentURL_, name_);
}

QVariantMap QXEdiscPath::toDict() const
{
    QVariantMap dict;
    const auto put = [&dict](const char* key, const QString& value) {
        if (!value.isNull())
            dict.insert(QString::fromLatin1(key), value);
    };
    put("name_slot", nameSlot_);
    put("scope", scope_);
    put("path", path_);
    put("operation", operation_);
    put("parent", parentURL_);
    put("name", name_);
    return dict;
}
