/*
 * Turns places on the e-disc into text and back. A place has a name slot, an operation, a scope
 * and a path, with a parent URL and a plain name beside them; the parsers fill these parts, the
 * URL builders join them, and the folder tests and comparisons read them directly. A null QString
 * stands for an absent part and an empty one for a part that is present but blank, a difference
 * the code keeps with care. Components read from a URL or appended by name are percent-escaped in
 * the path, while the name is kept unescaped.
 */
#include "modules/edisc/QXEdiscPath.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"

#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"

#include <QStringList>

namespace {

const QString kDrive = QStringLiteral("drive:");
const QString kSharePrefix = QStringLiteral("share,");
const QString kUserPrefix = QStringLiteral("user,");
const QString kRoot = QStringLiteral("/");

// Present and empty, unlike a null QString (absent).
QString emptyText()
{
    return QStringLiteral("");
}

// The characters from `from` up to `to`, never absent.
QString slot(const QString& text, qsizetype from, qsizetype to)
{
    // mid() may answer a null string, which would make a blank part look absent.
    const QString piece = text.mid(from, to - from);
    return piece.isNull() ? emptyText() : piece;
}

// The components of a path as containment compares them: a leading "/" is a component of its own.
QStringList components(const QString& path)
{
    // "/a/b" gives "/", "a", "b" and the root gives just "/", so the root is a prefix of every
    // path that starts with a slash, while "a/b" never matches "/a/b".
    QStringList parts;
    if (path.startsWith(QLatin1Char('/')))
        parts << kRoot;
    parts << path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts;
}

// A name as it stands in a path; the name kept on the path is unescaped.
QString escapedComponent(const QString& name)
{
    return qxStringByAddingPercentEscapes(name);
}

QString unescapedComponent(const QString& component)
{
    const QString text = qxStringByReplacingPercentEscapes(component);
    // A malformed escape is shown as it came rather than lost.
    return text.isNull() ? component : text;
}

QString dictText(const QVariantMap& dict, const char* key)
{
    const auto it = dict.constFind(QString::fromLatin1(key));
    // A missing key gives a null string, a key with a null value an empty one.
    if (it == dict.constEnd())
        return {};
    const QString text = it->toString();
    return text.isNull() ? emptyText() : text;
}

// "/a/b/" gives "/a", "/a" gives "/", the root stays the root, and "a" without a slash gives an
// empty string.
QString lastComponentDropped(const QString& path)
{
    QString text = path;
    while (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return emptyText();
    return slash == 0 ? kRoot : text.left(slash);
}

} // namespace

// The top folder has a blank scope; an unknown mode has none at all (null).
QString QXEdiscPath::scopeForFolderMode(int mode)
{
    switch (mode) {
    case QXEdiscFolderModeUser: return QStringLiteral("user");
    case QXEdiscFolderModeOutbox: return QStringLiteral("outbox");
    case QXEdiscFolderModeInbox: return QStringLiteral("inbox");
    case QXEdiscFolderModeFriends: return QStringLiteral("friends");
    case QXEdiscFolderModeTop: return emptyText();
    default: return QString();
    }
}

QString QXEdiscPath::parentURLForFolderMode(int mode)
{
    switch (mode) {
    case QXEdiscFolderModeUser: return kRoot;
    case QXEdiscFolderModeOutbox: return QStringLiteral("/outbox");
    case QXEdiscFolderModeInbox: return QStringLiteral("/inbox");
    case QXEdiscFolderModeFriends: return kRoot;
    case QXEdiscFolderModeTop: return emptyText();
    default: return QString();
    }
}

// Each mode starts at the root path of "me" and differs in scope and parent. User mode, for
// instance, has the url() "me/file/user" and the parent "/".
QXEdiscPath QXEdiscPath::pathForFolderMode(int mode)
{
    QXEdiscPath path;
    path.operation_ = QStringLiteral("file");
    path.scope_ = scopeForFolderMode(mode);
    path.parentURL_ = parentURLForFolderMode(mode);
    path.nameSlot_ = QStringLiteral("me");
    path.path_ = kRoot;
    return path;
}

// The path is stored as given, without the escaping that setURL() applies.
QXEdiscPath QXEdiscPath::pathWithNameSlotScopePath(const QString& nameSlot, const QString& scope, const QString& path)
{
    QXEdiscPath place;
    place.operation_ = QStringLiteral("file");
    place.nameSlot_ = nameSlot;
    place.scope_ = scope;
    place.path_ = path;
    return place;
}

QXEdiscPath QXEdiscPath::pathForURLString(const QString& text)
{
    QXEdiscPath place;
    place.operation_ = QStringLiteral("file");
    place.setURL(text);
    return place;
}

QXEdiscPath QXEdiscPath::pathFromDict(const QVariantMap& dict)
{
    QXEdiscPath place = pathWithNameSlotScopePath(dictText(dict, "name_slot"), dictText(dict, "scope"), dictText(dict, "path"));
    // Replaces the "file" set by the call above, so a dictionary without an operation leaves it
    // absent.
    place.operation_ = dictText(dict, "operation");
    place.parentURL_ = dictText(dict, "parent");
    place.name_ = dictText(dict, "name");
    return place;
}

// Reads slot, operation, scope and path in that order: "drive:/me/file/user/a/b" gives "me",
// "file", "user" and "/a/b". A text that ends early sets the parts it reached and leaves the
// others as they were.
void QXEdiscPath::setURL(const QString& text)
{
    QString s = text;
    if (const qsizetype drive = s.indexOf(kDrive); drive >= 0)
        s = s.mid(drive + kDrive.size());
    const qsizetype n = s.size();
    // Whatever stands before the first slash is skipped, so the name slot needs a slash in front
    // of it.
    const qsizetype first = s.indexOf(QLatin1Char('/'));
    if (first < 0)
        return;
    qsizetype i = first + 1;
    if (i >= n)
        return;
    const qsizetype j = s.indexOf(QLatin1Char('/'), i);
    nameSlot_ = slot(s, i, j < 0 ? n : j);
    if (j < 0)
        return;
    i = j + 1;
    const qsizetype k = s.indexOf(QLatin1Char('/'), i);
    operation_ = slot(s, i, k < 0 ? n : k);
    if (k < 0)
        return;
    i = k + 1;
    qsizetype pathStart = i;
    if (nameSlot_.startsWith(kSharePrefix)) {
        // A share has no scope slot: its path follows the operation.
        scope_ = emptyText();
    } else {
        const qsizetype m = s.indexOf(QLatin1Char('/'), i);
        scope_ = slot(s, i, m < 0 ? n : m);
        // The text ends with the scope, which means the root of that scope.
        if (m < 0) {
            path_ = kRoot;
            return;
        }
        pathStart = m + 1;
    }
    QStringList pieces = s.mid(pathStart).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The text is taken to hold plain names, as absoluteURL() writes them; the stored path needs
    // them escaped.
    for (QString& piece : pieces)
        piece = escapedComponent(piece);
    path_ = kRoot + pieces.join(QLatin1Char('/'));
}

// Joins with exactly one slash and drops a trailing one: "a/" and "/b" give "a/b", while a lone
// "/" survives. Runs of slashes inside either part are collapsed too, but an empty component
// returns the base untouched.
QString QXEdiscPath::pathJoin(const QString& base, const QString& component)
{
    if (component.isEmpty())
        return base.isNull() ? emptyText() : base;
    QString joined = base.isEmpty() ? component : base + QLatin1Char('/') + component;
    QString collapsed;
    collapsed.reserve(joined.size());
    for (const QChar c : joined)
        if (c != QLatin1Char('/') || !collapsed.endsWith(QLatin1Char('/')))
            collapsed.append(c);
    if (collapsed.size() > 1 && collapsed.endsWith(QLatin1Char('/')))
        collapsed.chop(1);
    return collapsed;
}

// Absent parts are left out and a blank scope adds nothing. "me", "file", "user" and "/a/b" give
// "me/file/user/a/b"; with the root path the result is "me/file/user", without a closing slash.
QString QXEdiscPath::url() const
{
    QString text = emptyText();
    for (const QString* part : {&nameSlot_, &operation_, &scope_, &path_})
        if (!part->isNull())
            text = pathJoin(text, *part);
    return text;
}

// Built from the parent and the name, not from the path; without a name it is the parent URL
// itself.
QString QXEdiscPath::actionURL() const
{
    return name_.isNull() ? parentURL_ : pathJoin(parentURL_, escapedComponent(name_));
}

// The form setURL() reads back: "me", "file", "user" and "/a/b" give "drive:/me/file/user/a/b/".
// Unlike in url(), the path's components are unescaped and a slash closes the text.
QString QXEdiscPath::absoluteURL() const
{
    QString text = QStringLiteral("drive:/");
    for (const QString* part : {&nameSlot_, &operation_, &scope_})
        if (!part->isNull())
            text = pathJoin(text, *part);
    for (const QString& component : path_.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        text = pathJoin(text, unescapedComponent(component));
    return text + QLatin1Char('/');
}

QString QXEdiscPath::escapedAbsoluteURL() const
{
    return qxStringByAddingPercentEscapes(absoluteURL());
}

QString QXEdiscPath::escapedURL() const
{
    return qxStringByAddingPercentEscapes(url());
}

QString QXEdiscPath::description() const
{
    return QStringLiteral("%1 (%2)").arg(url(), parentURL_);
}

QVariantMap QXEdiscPath::toDict() const
{
    QVariantMap dict;
    // Blank parts are written and absent ones left out, so pathFromDict() can tell them apart
    // again.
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

// Answers 3 for the same path, 1 when this place contains the other, 2 when the other contains
// this one, and 0 when neither holds. "/a" against "/a/b" gives 1, the reverse gives 2. Whole
// components are compared, so "/a" and "/ab" give 0.
int QXEdiscPath::checkContainment(const QXEdiscPath& other) const
{
    // Qt's comparison takes null and empty strings as equal, so absence on this side is tested
    // separately and counts as a difference.
    const auto differs = [](const QString& mine, const QString& theirs) { return mine.isNull() || mine != theirs; };
    if (differs(operation_, other.operation_) || differs(scope_, other.scope_) || differs(nameSlot_, other.nameSlot_))
        return 0;
    const QStringList mine = components(path_);
    const QStringList theirs = components(other.path_);
    const qsizetype longer = std::max(mine.size(), theirs.size());
    for (qsizetype index = 0;; ++index) {
        // Has to be tested first: when both paths end together, the next test would otherwise
        // answer 1.
        if (index >= longer)
            return 3;
        if (index >= mine.size())
            return 1;
        if (index >= theirs.size())
            return 2;
        if (mine[index] != theirs[index])
            return 0;
    }
}

bool QXEdiscPath::isEqualTo(const QXEdiscPath& other) const
{
    // An absent part equals nothing, so a place that lacks one of the three is not even equal to
    // itself. The operation is not compared here, unlike in checkContainment().
    const auto same = [](const QString& mine, const QString& theirs) { return !mine.isNull() && mine == theirs; };
    return same(nameSlot_, other.nameSlot_) && same(scope_, other.scope_) && same(path_, other.path_);
}

bool QXEdiscPath::isPublicFolder() const
{
    return isUserFolder() && path_.startsWith(QStringLiteral("/Publiczne"));
}

bool QXEdiscPath::isShare() const
{
    return nameSlot_.startsWith(kSharePrefix);
}

bool QXEdiscPath::isOutboxFolderSubtree() const
{
    // The root itself is excluded; an absent path, however, also counts as not being the root.
    return isOutboxFolder() && path_ != kRoot;
}

bool QXEdiscPath::isOutboxFolder() const
{
    return scope_ == QStringLiteral("outbox");
}

bool QXEdiscPath::isInboxFolderSubtree() const
{
    return isInboxFolder() && path_ != kRoot;
}

bool QXEdiscPath::isInboxFolder() const
{
    return scope_ == QStringLiteral("inbox");
}

bool QXEdiscPath::isUserFolderRoot() const
{
    return isUserFolder() && path_ == kRoot;
}

bool QXEdiscPath::isUserFolder() const
{
    // The scope alone does not decide: the same scope under another name slot is not the user
    // folder.
    return scope_ == QStringLiteral("user") && nameSlot_ == QStringLiteral("me");
}

bool QXEdiscPath::isFriendsFolder() const
{
    // Two forms count: the scope "friends" under any slot, and a slot beginning with "user,". The
    // root test below looks at the first form, the subtree test at the second.
    return scope_ == QStringLiteral("friends") || nameSlot_.startsWith(kUserPrefix);
}

bool QXEdiscPath::isFriendsFolderSubtree() const
{
    return nameSlot_.startsWith(kUserPrefix) && path_ != kRoot;
}

bool QXEdiscPath::isFriendsFolderRoot() const
{
    return scope_ == QStringLiteral("friends") && path_ == kRoot;
}

// "/a/b" with the name "c" becomes "/a/c", and the root becomes "/c". The parent URL is kept,
// since a sibling has the same parent.
QXEdiscPath QXEdiscPath::pathByReplacingLastComponentWithName(const QString& name) const
{
    QXEdiscPath sibling = *this;
    sibling.path_ = pathJoin(lastComponentDropped(path_), escapedComponent(name));
    sibling.name_ = name;
    return sibling;
}

QXEdiscPath QXEdiscPath::pathByAppendingName(const QString& name) const
{
    QXEdiscPath child = *this;
    child.path_ = pathJoin(path_, escapedComponent(name));
    // Taken from this place and not from the child, whose path already includes the name.
    // Appending "a" to "me/file/user" gives the parent "me/file/user" and the path "/a".
    child.parentURL_ = url();
    child.name_ = name;
    return child;
}

// For a link, slot, scope and path come from the target, while name and parent URL stay those of
// the folder it is listed in. So url() leads to the target and actionURL() still names the link.
QXEdiscPath QXEdiscPath::pathByAppendingFile(const QVariantMap& file) const
{
    QXEdiscPath child = pathByAppendingName(QXEDiscFile::name(file));
    if (!file.contains(QXEDiscFile::kSymlinkMetadataKey))
        return child;
    const QVariantMap link = QXEDiscFile::symlinkMetadata(file);
    // The link's target: its own disc and path (already escaped), always at the top level.
    child.nameSlot_ = dictText(link, "name_slot");
    const QString target = dictText(link, "path");
    // A link that gives no path leads to the root of its disc.
    child.path_ = target.isNull() ? kRoot : target;
    child.scope_ = emptyText();
    return child;
}
