#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

// The kinds of folder the e-disc shows.
enum QXEdiscFolderMode : int {
    QXEdiscFolderModeUser = 0,
    QXEdiscFolderModeOutbox = 1,
    QXEdiscFolderModeInbox = 2,
    QXEdiscFolderModeFriends = 3,
    QXEdiscFolderModeTop = 4,
};

// A place on the e-disc: whose disc (name slot), the operation, the area (scope) and the path
// inside it. Requests address the place by `url`, the entry itself by `actionURL`.
class QXEdiscPath {
public:
    QXEdiscPath() = default;
    // The root of a folder mode on the own disc.
    static QXEdiscPath pathForFolderMode(int mode);
    static QString scopeForFolderMode(int mode);
    static QString parentURLForFolderMode(int mode);

    const QString& nameSlot() const { return nameSlot_; }
    const QString& operation() const { return operation_; }
    const QString& scope() const { return scope_; }
    const QString& path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }
    const QString& parentURL() const { return parentURL_; }
    const QString& name() const { return name_; }

    // nameSlot/operation/scope/path joined; absent parts skipped.
    QString url() const;
    QString actionURL() const;
    // The keys "name_slot", "scope", "path", "operation", "parent", "name" of the fields held.
    QVariantMap toDict() const;

    // Joins like a file-system path: one "/" between the parts, none doubled.
    static QString pathJoin(const QString& base, const QString& component);

private:
    QString nameSlot_;
    QString operation_;
    QString scope_;
    QString path_;
    QString parentURL_;
    QString name_;
};

Q_DECLARE_METATYPE(QXEdiscPath)
