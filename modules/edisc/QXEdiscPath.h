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
// inside it. Requests address the place by `url`, the entry itself by `actionURL`. Every field
// may be absent (a null QString) as well as empty; the text forms skip absent fields.
// The path holds its components percent-escaped; the name is kept as given.
class QXEdiscPath {
public:
    QXEdiscPath() = default;

    // The root of a folder mode on the own disc.
    static QXEdiscPath pathForFolderMode(int mode);
    static QXEdiscPath pathWithNameSlotScopePath(const QString& nameSlot, const QString& scope, const QString& path);
    // A "drive:" text, parsed by setURL over the operation "file".
    static QXEdiscPath pathForURLString(const QString& text);
    // The dictionary form back (toDict); a missing "operation" leaves the operation absent.
    static QXEdiscPath pathFromDict(const QVariantMap& dict);
    static QString scopeForFolderMode(int mode);
    static QString parentURLForFolderMode(int mode);

    const QString& nameSlot() const { return nameSlot_; }
    void setNameSlot(const QString& nameSlot) { nameSlot_ = nameSlot; }
    const QString& operation() const { return operation_; }
    void setOperation(const QString& operation) { operation_ = operation; }
    const QString& scope() const { return scope_; }
    void setScope(const QString& scope) { scope_ = scope; }
    const QString& path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }
    const QString& parentURL() const { return parentURL_; }
    void setParentURL(const QString& parentURL) { parentURL_ = parentURL; }
    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // Fills the fields from a "drive:" text slot by slot; a missing slot ends the parse and
    // leaves the remaining fields as they were.
    void setURL(const QString& text);

    // nameSlot/operation/scope/path joined; absent parts skipped.
    QString url() const;
    // The entry itself in the folder that holds it: parentURL joined with the escaped name.
    QString actionURL() const;
    // "drive:/" with the slots and the unescaped path, ending in "/".
    QString absoluteURL() const;
    QString escapedAbsoluteURL() const;
    QString escapedURL() const;
    QString description() const;
    // The keys "name_slot", "scope", "path", "operation", "parent", "name" of the fields held.
    QVariantMap toDict() const;

    // 0 unrelated, 1 `other` lies inside this path, 2 this path lies inside `other`, 3 the same place.
    int checkContainment(const QXEdiscPath& other) const;
    // Name slot, scope and path equal as texts; a field absent here never equals.
    bool isEqualTo(const QXEdiscPath& other) const;

    bool isPublicFolder() const;
    bool isShare() const;
    bool isOutboxFolderSubtree() const;
    bool isOutboxFolder() const;
    bool isInboxFolderSubtree() const;
    bool isInboxFolder() const;
    bool isUserFolderRoot() const;
    bool isUserFolder() const;
    bool isFriendsFolder() const;
    bool isFriendsFolderSubtree() const;
    bool isFriendsFolderRoot() const;

    // A sibling: the last component replaced by the escaped name, the same parent URL.
    QXEdiscPath pathByReplacingLastComponentWithName(const QString& name) const;
    // A child: the escaped name appended; its parent URL is this path's url.
    QXEdiscPath pathByAppendingName(const QString& name) const;
    // A child for a file entry; a symbolic link's url reaches its target, its actionURL the link.
    QXEdiscPath pathByAppendingFile(const QVariantMap& file) const;

    // Joins like a file-system path: one "/" between the parts, runs of "/" collapsed, no
    // trailing "/" unless the whole result is "/".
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
