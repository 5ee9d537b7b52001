/*
 * Tracks where the user stands in the drive and which entries are listed there. The place is a
 * stack of folders, innermost first, together with a mode; with an empty stack the mode tells the
 * friends list from the top list, and both of those are built locally. A real folder is asked for
 * by requestFileList, and its answer comes to handleFileListResult, which installs it through
 * setFolderParentDictCache, falls back to the cache or returns to the root. The stack and the list
 * keep their old content until that answer is there. Screens are told by notifyFileListChanged and
 * then read fileList().
 */
#include "modules/edisc/QXEdiscManager.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPIResult.h"
#include "modules/edisc/QXEdiscCache.h"
#include "modules/edisc/QXEdiscPath.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataOperation.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSString+QXCategory.h"
#include "accounts/QXContextMutable.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"

#include <QCollator>
#include <QCollatorSortKey>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kModTimeKey = QStringLiteral("mod_time");
const QString kDeleteModification = QStringLiteral("delete");

// Case is ignored and digits compare one by one, so "file10" comes before "file2".
QCollator nameCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    return collator;
}

// "mod_time" as the service writes it: a number or numeric text compares as a number, any other
// text as text.
bool newerThan(const QVariantMap& a, const QVariantMap& b)
{
    const QVariant left = a.value(kModTimeKey);
    const QVariant right = b.value(kModTimeKey);
    bool leftNumber = false;
    bool rightNumber = false;
    const double l = left.toDouble(&leftNumber);
    const double r = right.toDouble(&rightNumber);
    // As numbers 1000 is newer than 900, while as text "900" would win. An entry without the key
    // reads as empty text, so it is not newer than any other.
    if (leftNumber && rightNumber)
        return l > r;
    return left.toString() > right.toString();
}

// Equal node ids are enough; otherwise the paths decide, so an entry that came without an id is
// still recognised.
bool sameNodeOrPath(const QVariantMap& current, const QVariantMap& folder)
{
    const QVariant currentId = QXEDiscFile::nodeId(current);
    // Two missing ids must not count as a match, or unrelated folders would pass for the same one.
    if (currentId.isValid() && !currentId.isNull() && currentId == QXEDiscFile::nodeId(folder))
        return true;
    const auto currentPath = QXEDiscFile::path(current);
    const auto folderPath = QXEDiscFile::path(folder);
    return currentPath && folderPath && currentPath->isEqualTo(*folderPath);
}

// Cuts at the first comma only: "T1,a,b.txt" gives "a,b.txt", and a name without a comma comes
// back whole.
QString afterTicketPrefix(const QString& name)
{
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    return comma >= 0 ? name.mid(comma + 1) : name;
}

} // namespace

void QXEdiscManager::sortEntries(QVariantList& entries)
{
    // One sort key per entry rather than a collation per comparison: a folder of thousands of
    // entries is ordered in a fraction of the time.
    const QCollator collator = nameCollator();
    // The index points into the unsorted list, so that list has to stay untouched until the sorted
    // copy is built.
    struct Keyed {
        int group;
        QCollatorSortKey key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QVariantMap e = entries.at(i).toMap();
        // Gives four groups: 0 for folders with flags, 1 for folders without, 2 for files with
        // flags, 3 for files without. Folders therefore come before files whatever their names.
        const int group = (QXEDiscFile::isFolder(e) ? 0 : 2) + (e.contains(QXEDiscFile::kFlagsKey) ? 0 : 1);
        keyed.push_back({group, collator.sortKey(QXEDiscFile::displayName(e)), i});
    }
    // Names that compare equal, such as "A" and "a", keep the order they arrived in, so a reload
    // does not shuffle them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.group != b.group)
            return a.group < b.group;
        return a.key.compare(b.key) < 0;
    });
    QVariantList sorted;
    sorted.reserve(entries.size());
    for (const Keyed& item : keyed)
        sorted.append(entries.at(item.index));
    entries = std::move(sorted);
}

// The order here is the order on screen. The node ids matter beyond display:
// setFolderParentDictCache copies the requested id into the folder it caches, and
// loadFileListFromCache looks the folder up by that same id.
QList<QVariantMap> QXEdiscManager::topLevelListing() const
{
    const QString folderType = QStringLiteral("folder");
    return {
        QXEDiscFile::dictionaryWithNamePathTypeNodeId(userLabel_, QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser),
                                                      folderType, QStringLiteral("-2")),
        QXEDiscFile::dictionaryWithNamePathTypeNodeId(friendsLabel_,
                                                      QXEdiscPath::pathForFolderMode(QXEdiscFolderModeFriends), folderType,
                                                      QStringLiteral("-4")),
        QXEDiscFile::dictionaryWithNamePathTypeNodeId(inboxLabel_, QXEdiscPath::pathForFolderMode(QXEdiscFolderModeInbox),
                                                      folderType, QStringLiteral("-3")),
        QXEDiscFile::dictionaryWithNamePathTypeNodeId(outboxLabel_, QXEdiscPath::pathForFolderMode(QXEdiscFolderModeOutbox),
                                                      folderType, QStringLiteral("-1")),
    };
}

// Rebuilt from the contacts at each call, so nothing is kept that could go stale. It is empty when
// the context or its contacts manager is gone.
QList<QVariantMap> QXEdiscManager::friendsListing() const
{
    const auto context = context_.lock();
    const auto contacts = context ? context->contactsManager() : nullptr;
    if (!contacts)
        return {};
    QList<QVariantMap> listing;
    for (const auto& contact : contacts->contacts()) {
        // A contact is listed only with a non-empty shared folder, a mutual acquaintance and a
        // number; the number is dereferenced below, so its check cannot be dropped.
        if (!contact || contact->ediscForFriendsEmpty() || !contact->bilateralAcquaintance() || !contact->uin())
            continue;
        QString folder = contact->ediscForFriendsPath();
        // The leading slash goes because the format below puts one back: "/music" becomes "music"
        // and then "/music" again, not "//music".
        if (folder.startsWith(QLatin1Char('/')))
            folder.remove(0, 1);
        const QXEdiscPath path = QXEdiscPath::pathWithNameSlotScopePath(
            QStringLiteral("user,%1").arg(*contact->uin()), QXEdiscPath::scopeForFolderMode(QXEdiscFolderModeUser),
            QStringLiteral("/%1").arg(qxStringByAddingPercentEscapes(folder)));
        QVariantMap entry =
            QXEDiscFile::dictionaryWithNamePathTypeNodeId(contact->showName(), path, QStringLiteral("folder"), QVariant());
        // The path is built with the user folder's scope, so this number is what lets
        // setFolderParentDictCache recognise a friend's folder and choose the friends mode.
        QXEDiscFile::setUserNumber(entry, *contact->uin());
        listing.append(entry);
    }
    const QCollator collator = nameCollator();
    std::stable_sort(listing.begin(), listing.end(), [&collator](const QVariantMap& a, const QVariantMap& b) {
        return collator.compare(QXEDiscFile::name(a), QXEDiscFile::name(b)) < 0;
    });
    return listing;
}

// An empty stack means one of the two local lists; otherwise it is the content of the folder in
// front of the stack.
QList<QVariantMap> QXEdiscManager::fileList() const
{
    if (folderStack_.isEmpty())
        return folderMode_ == QXEdiscFolderModeFriends ? friendsListing() : topLevelListing();
    // Sent and received files are shown newest first instead of by name. The sort works on a copy,
    // so fileList_ keeps the name order.
    const auto path = QXEDiscFile::path(folderStack_.first());
    if (path && (path->isInboxFolder() || path->isOutboxFolder())) {
        QList<QVariantMap> list = fileList_;
        std::stable_sort(list.begin(), list.end(), newerThan);
        return list;
    }
    return fileList_;
}

// Empty both at the top and in the friends list, since neither is on the stack.
std::optional<QVariantMap> QXEdiscManager::folder() const
{
    if (folderStack_.isEmpty())
        return std::nullopt;
    return folderStack_.first();
}

// The friends list has an empty stack too but lies one level below the top, hence the test of the
// mode. Mode Top counts as root whatever the stack holds.
bool QXEdiscManager::isRootFolder() const
{
    return (folderStack_.isEmpty() && folderMode_ != QXEdiscFolderModeFriends) || folderMode_ == QXEdiscFolderModeTop;
}

// The labels of the four fixed folders win over the entry's own name. After them come the display
// name and, for an entry without one, the name of its share.
QString QXEdiscManager::labelForEntry(const QVariantMap& entry) const
{
    const auto path = QXEDiscFile::path(entry);
    if (path && path->isUserFolderRoot())
        return userLabel_;
    // In friends mode an entry without a path stands for the friends list itself.
    if ((path && path->isFriendsFolderRoot()) || (!path && folderMode_ == QXEdiscFolderModeFriends))
        return friendsLabel_;
    if (path && path->isInboxFolder())
        return inboxLabel_;
    if (path && path->isOutboxFolder())
        return outboxLabel_;
    const QString shown = QXEDiscFile::displayName(entry);
    if (!shown.isEmpty())
        return shown;
    const QString shareName =
        entry.value(QStringLiteral("share_root_metadata")).toMap().value(QStringLiteral("share_name")).toString();
    return shareName.isEmpty() ? QString(QLatin1String("")) : shareName;
}

// The stack has to be emptied here: requestFileList without an entry only changes the mode, and
// fileList() gives the top listing only when the stack is empty.
void QXEdiscManager::requestRootFileList()
{
    folderStack_.clear();
    fileList_.clear();
    requestFileList(std::nullopt);
}

void QXEdiscManager::requestFileList(const std::optional<QVariantMap>& entry)
{
    if (!entry) {
        folderMode_ = QXEdiscFolderModeTop;
        notifyFileListChanged();
        return;
    }
    const auto path = QXEDiscFile::path(*entry);
    // Nothing is fetched for the friends list, as fileList() builds it from the contacts once the
    // mode is set.
    if (path && path->isFriendsFolderRoot()) {
        folderMode_ = QXEdiscFolderModeFriends;
        notifyFileListChanged();
        return;
    }
    auto request = newRequest(kQXEdiscFileList, signedInUser_);
    // The whole entry travels with the request, because handleFileListResult needs its name, path,
    // link and node id to complete the answer or to find the cached copy.
    request->addParamForKey(*entry, kQXEdiscAPIDictionary);
    if (path)
        request->addParamForKey(QVariant::fromValue(*path), KQXEdiscAPIPath);
    sendRequest(request);
}

// Goes one level up: from a folder to the one around it, from a friend's outermost folder to the
// friends list, and from there to the top.
void QXEdiscManager::requestParentDirectory()
{
    if (!folderStack_.isEmpty()) {
        // With the stack [C, B], C is dropped at once and B is asked for again. When B arrives,
        // pushFolder finds it in front already and does not add it twice.
        folderStack_.removeFirst();
        if (!folderStack_.isEmpty()) {
            requestFileList(folderStack_.first());
            return;
        }
        // The last folder was left. In friends mode the mode stays, so the friends list appears
        // rather than the top.
        if (folderMode_ != QXEdiscFolderModeFriends)
            folderMode_ = QXEdiscFolderModeTop;
        notifyFileListChanged();
        return;
    }
    if (folderMode_ != QXEdiscFolderModeFriends) {
        requestRootFileList();
        return;
    }
    folderMode_ = QXEdiscFolderModeTop;
    notifyFileListChanged();
}

// Jumps back to a folder that is already on the stack; a path that is not there leads to the root.
void QXEdiscManager::requestFileListForPath(const QString& driveText)
{
    const QXEdiscPath wanted = QXEdiscPath::pathForURLString(qxStringByReplacingPercentEscapes(driveText));
    for (qsizetype k = 0; k < folderStack_.size(); ++k) {
        const auto path = QXEDiscFile::path(folderStack_.at(k));
        if (path && path->isEqualTo(wanted)) {
            // Drops the folders in front of the match: with [D, C, B] and C wanted, k is 1 and [C,
            // B] remains.
            folderStack_.remove(0, k);
            requestFileList(folderStack_.first());
            return;
        }
    }
    requestRootFileList();
}

// The entry is ignored, since listings are cancelled by type and not one by one.
void QXEdiscManager::cancelGetFileRequest(const QVariantMap&)
{
    // A listing still waiting for the sign-in is abandoned too: it would otherwise open the
    // folder the user went back from once the session is there.
    deferredRequestsQueue_.removeIf(
        [](const std::shared_ptr<QXAPIDataRequest>& waiting) { return waiting->requestType() == kQXEdiscFileList; });
    // Listings cancelled here that come back with the cancelled error are dropped at the start of
    // handleFileListResult.
    const auto context = context_.lock();
    if (const auto engine = context ? context->apiDataEngine() : nullptr)
        engine->cancelRequestsForType(kQXEdiscFileList);
}

void QXEdiscManager::handleFileListResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    // The user went back while it was on its way: the folder was abandoned, and the screen
    // already shows where the user is. Neither the cache nor an alert stands in for it.
    if (QXAPIDataOperation::isCancelledError(request->error()))
        return;
    const QVariantMap requested = request->params().value(kQXEdiscAPIDictionary).toMap();
    const auto* result = request->resultAs<QXEdiscAPIResult>();
    // A request that ended without a result object counts as Other, so its error decides below
    // between an empty folder and the cache.
    const int status = result ? result->status() : QXEdiscAPIResult::Other;
    if (status == QXEdiscAPIResult::Success && result->result().metaType() == QMetaType::fromType<QVariantMap>()) {
        setFolderParentDictCache(result->result().toMap(), requested, true);
    } else if (status == QXEdiscAPIResult::NotFound) {
        // The folder no longer exists, so neither its cached copy nor an empty list is shown.
        requestRootFileList();
    } else if (!request->error() && status != QXEdiscAPIResult::NotSent) {
        // The service was reached but gave no usable listing, for example a Success whose result
        // is not a map. The folder opens empty and is not cached, so a good copy from before
        // survives.
        setFolderParentDictCache({}, requested, false);
    } else {
        loadFileListFromCache(requested);
    }
}

// Reloading the folder in front must not add a second level, or going up would lead to the same
// folder. On a match the map already there stays.
void QXEdiscManager::pushFolder(const QVariantMap& folder)
{
    if (!folderStack_.isEmpty() && sameNodeOrPath(folderStack_.first(), folder))
        return;
    folderStack_.prepend(folder);
}

// Makes the answer the current folder. Path, name, link and node id come from the entry that was
// asked for and override those in the answer, so the folder keeps the identity under which it was
// opened.
void QXEdiscManager::setFolderParentDictCache(QVariantMap folder, const QVariantMap& requested, bool cache)
{
    const auto path = QXEDiscFile::path(requested);
    const QVariant userNumber = QXEDiscFile::userNumber(requested);
    const QVariant nodeId = QXEDiscFile::nodeId(requested);
    const bool linked = requested.contains(QXEDiscFile::kSymlinkMetadataKey);
    const QVariantMap link = QXEDiscFile::symlinkMetadata(requested);

    // The first match wins. The friends test must come first, because a friend's folder is
    // recognised by its user number while its path has the user folder's scope.
    const QXEdiscPath place = path.value_or(QXEdiscPath());
    if (place.isFriendsFolder() || (userNumber.isValid() && !userNumber.isNull()))
        folderMode_ = QXEdiscFolderModeFriends;
    else if (place.isUserFolder() || place.isShare())
        folderMode_ = QXEdiscFolderModeUser;
    else if (place.isOutboxFolder())
        folderMode_ = QXEdiscFolderModeOutbox;
    else if (place.isInboxFolder())
        folderMode_ = QXEdiscFolderModeInbox;
    else
        folderMode_ = QXEdiscFolderModeTop;
    const bool sentOrReceived = folderMode_ == QXEdiscFolderModeOutbox || folderMode_ == QXEdiscFolderModeInbox;

    QXEDiscFile::setPath(folder, path);
    QXEDiscFile::setName(folder, QXEDiscFile::name(requested));
    if (linked)
        QXEDiscFile::setSymlinkMetadata(folder, link);
    if (nodeId.isValid() && !nodeId.isNull())
        QXEDiscFile::setNodeId(folder, nodeId);

    // An answer without a list of children opens as an empty folder, and no empty children list is
    // written into it.
    const auto children = folder.constFind(QXEDiscFile::kChildrenKey);
    const bool hasChildren = children != folder.constEnd() && children->metaType() == QMetaType::fromType<QVariantList>();
    QVariantList entries = hasChildren ? children->toList() : QVariantList();
    const QString linkPath = link.value(QStringLiteral("path")).toString();
    for (QVariant& item : entries) {
        if (item.metaType() != QMetaType::fromType<QVariantMap>())
            continue;
        QVariantMap child = item.toMap();
        // The sender is kept only where files were sent or received.
        if (!sentOrReceived && child.contains(QXEDiscFile::kSenderKey))
            child.remove(QXEDiscFile::kSenderKey);
        if (path) {
            QXEDiscFile::setPath(child, path->pathByAppendingFile(child));
            if (linked) {
                QVariantMap childLink = link;
                // A linked folder passes its link on to its children, each with its own name
                // joined to the link's path, so that opening a child stays within the link's
                // target.
                childLink.insert(QStringLiteral("path"), QXEdiscPath::pathJoin(linkPath.isEmpty() ? QStringLiteral("/") : linkPath,
                                                                              QXEDiscFile::name(child)));
                QXEDiscFile::setSymlinkMetadata(child, childLink);
            }
            if (sentOrReceived)
                QXEDiscFile::setDisplayName(child, afterTicketPrefix(QXEDiscFile::name(child)));
        }
        item = std::move(child);
    }
    // Has to follow the loop, because the order goes by the shown names set there: "T1,b.txt" is
    // sorted as "b.txt".
    sortEntries(entries);
    if (hasChildren)
        QXEDiscFile::setChildren(folder, entries);

    fileList_.clear();
    if (hasChildren) {
        fileList_.reserve(entries.size());
        for (const QVariant& item : std::as_const(entries)) {
            QVariantMap child = item.toMap();
            // Deleted children are hidden from the list but stay in the folder's children and so
            // in the cache, where loadFileListFromCache filters them again.
            if (QXEDiscFile::modificationType(child) != kDeleteModification)
                fileList_.append(std::move(child));
        }
    }
    // Written with the children as listed (paths and shown names included), so the folder
    // opens offline as it did online.
    if (cache)
        this->cache().cacheFileOrFolderDictionary(folder);
    // Comes after the path and node id are set, since pushFolder compares by them.
    pushFolder(folder);
    cached_ = false;
    notifyFileListChanged();
}

// Shows the stored copy of a folder that could not be fetched. Its children were stored sorted,
// with paths and shown names, so they need no further work.
void QXEdiscManager::loadFileListFromCache(const QVariantMap& entry)
{
    const QVariant nodeId = QXEDiscFile::nodeId(entry);
    const auto folder = nodeId.isValid() ? cache().cachedFileOrFolderDictionary(nodeId.toString()) : std::nullopt;
    if (folder) {
        fileList_.clear();
        for (const QVariant& item : QXEDiscFile::children(*folder)) {
            const QVariantMap child = item.toMap();
            if (QXEDiscFile::modificationType(child) != kDeleteModification)
                fileList_.append(child);
        }
        // The ids are compared as text, so a number and the same number in a string count as one
        // folder.
        const QVariant currentId = folderStack_.isEmpty() ? QVariant() : QXEDiscFile::nodeId(folderStack_.first());
        if (folderStack_.isEmpty() || currentId.toString() != QXEDiscFile::nodeId(*folder).toString())
            folderStack_.prepend(*folder);
    }
    // Set even when no copy was found; then the stack and list stay as they were and the client
    // gets an error instead.
    cached_ = true;
    if (folder)
        notifyFileListChanged();
    else
        notifyFileListChanged(fnd::Error(kQXEdiscErrDomain, -4, kQXEdiscErrDomain));
}
