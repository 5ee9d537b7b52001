/*
 * Downloads a zip of images over HTTP, unpacks it and puts it in place as a folder of the library.
 * A request passes the name and existence checks, perhaps a question on a mobile link, and then
 * beginConnectionForNameAndListener, which files the download in several tables under its address.
 * The connection's callbacks find that key again, fill the buffer and end in cleanArraysForKey or,
 * on success, in unpack. Unpacking runs on a background worker and returns to the main thread for
 * the swap; the table entries stay until then, so the same folder is not fetched twice at once.
 */
#include "games/core/QXGamesGraphicsController.h"

#include "Framework/QXFramework/QXCategories/UIDevice+QXCategory.h"

#include "accounts/QXConfigurator.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/WholeFile.h"
#include "platform/media/ZipArchive.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertView.h"
#include "shell/QXAppDelegate.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

namespace {

QString folderForGame(int gameId)
{
    // The folders end in a slash, so a file name can be appended directly. An unknown id gives an
    // empty text, which getPathForResourceFileName passes on as an empty path.
    switch (gameId) {
    case 1: return QStringLiteral("GameCenter/menu/");
    case 10: return QStringLiteral("GameCenter/games/poker/");
    case 11: return QStringLiteral("GameCenter/games/ships/");
    case 12: return QStringLiteral("GameCenter/games/english_draughts/");
    case 13: return QStringLiteral("GameCenter/games/draughts/");
    case 14: return QStringLiteral("GameCenter/games/faller/");
    case 15: return QStringLiteral("GameCenter/games/tictactoe/");
    default: return {};
    }
}

// An entry name that stays inside the folder it is unpacked into: relative, no "..", no
// backslash (a separator elsewhere), no drive, no control characters.
bool isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(u':'))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    // Whole parts are compared, so "a/../b" is refused for its middle part while a name such as
    // "a..b" passes.
    const QStringList parts = name.split(u'/');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String(".."))
            return false;
        // Only a directory entry ends in "/"; empty parts in between ("a//b") are refused.
        if (part.isEmpty() && i != parts.size() - 1)
            return false;
    }
    return true;
}

bool writeEntry(const QDir& target, const QString& name, const QByteArray& bytes)
{
    const QString path = target.filePath(name);
    // A prefix test on the absolute path. The added slash matters: without it a sibling folder
    // "GameCenterTmp2" would count as lying inside "GameCenterTmp".
    if (!QFileInfo(path).absoluteFilePath().startsWith(target.absolutePath() + u'/'))
        return false;
    // A directory entry has no content to store; making the folder is all there is to do.
    if (name.endsWith(u'/'))
        return target.mkpath(name);
    // An archive need not list a folder before the files in it, so the parent is made on demand.
    // For a name without a folder the path is ".", which is the target itself and already exists.
    const QString parent = QFileInfo(name).path();
    if (parent != QLatin1String(".") && !target.mkpath(parent))
        return false;
    // Each file is whole under its name; the folder reaches the disk as one before it is put in
    // place (extractZipDataToPath), rather than with a wait for the disk per file.
    return fnd::WholeFile::write(path, bytes, nullptr, 0600, fnd::WholeFile::Durability::Refetchable);
}

} // namespace

std::shared_ptr<QXGamesGraphicsController> QXGamesGraphicsController::defaultController()
{
    // Owned by a shared_ptr from the start, because weak_from_this is handed to alerts,
    // connections and the worker and would be empty without such an owner.
    static const std::shared_ptr<QXGamesGraphicsController> shared = std::make_shared<QXGamesGraphicsController>();
    return shared;
}

int QXGamesGraphicsController::archiveMegabytes()
{
    return isRetina() ? 16 : 6;
}

bool QXGamesGraphicsController::isGameGraphicsLoaded()
{
    // unpack gives the folder this name with its last rename, so its presence is taken to mean a
    // complete set of images.
    if (QFileInfo(imagePathForNameInGames(kArchiveName)).isDir())
        return true;
    const auto controller = defaultController();
    if (controller->isDownloading()) {
        auto* alert = new ui::AlertView(QString(), fnd::localizedString(kWaitMessage), {},
                                        fnd::localizedString(QStringLiteral("OK")), {});
        alert->show();
        return false;
    }
    // No listener is passed: the caller is told false now and has to ask again after the download.
    controller->gameGraphicsArchiveWithNameAndListenerAndConfirmationAlertAlertTitleAlertBody(
        kArchiveName, nullptr, true, QString::asprintf(fnd::localizedString(kGameTitle).toUtf8().constData(), archiveMegabytes()),
        fnd::localizedString(kCellularMessage));
    return false;
}

QString QXGamesGraphicsController::getPathForResourceFileName(int gameId, const QString& fileName)
{
    const QString folder = folderForGame(gameId);
    if (folder.isEmpty())
        return {};
    // For id 13 and "field0.png" this gives the library folder plus
    // "/GameCenter/games/draughts/field0.png". Whether the file exists is not checked.
    return pathForStorageDirectoryInGames() + u'/' + folder + fileName;
}

QString QXGamesGraphicsController::imagePathForNameInGames(const QString& name)
{
    return pathForStorageDirectoryInGames() + u'/' + name;
}

QString QXGamesGraphicsController::pathForStorageDirectoryInGames()
{
    return fnd::paths::ensureFolder(fnd::paths::library());
}

void QXGamesGraphicsController::gameGraphicsArchiveWithNameAndListener(const QString& name, Listener listener)
{
    // The translated title serves as a printf format, so a translation has to keep its one %i for
    // the integer size.
    gameGraphicsArchiveWithNameAndListenerAndConfirmationAlertAlertTitleAlertBody(
        name, std::move(listener), true,
        QString::asprintf(fnd::localizedString(kLoginTitle).toUtf8().constData(), archiveMegabytes()),
        fnd::localizedString(kCellularMessage));
}

void QXGamesGraphicsController::gameGraphicsArchiveWithNameAndListenerAndConfirmationAlertAlertTitleAlertBody(
    const QString& name, Listener listener, bool confirmationAlert, const QString& alertTitle, const QString& alertBody)
{
    // The name becomes a folder of Library: only a plain folder name will do.
    if (name.isEmpty() || fnd::paths::safeFileName(name) != name) {
        // A name that the cleaning would change is refused rather than repaired, since the caller
        // would later look for the folder under the name it gave.
        qCWarning(lcQX) << "game graphics: refused the archive name" << name;
        return;
    }
    // Nothing is downloaded in this case, so the listener, which reports the end of a download, is
    // not called.
    if (QFileInfo::exists(imagePathForName(name)))
        return;
    const auto reachability = net::Reachability::reachabilityForInternetConnection();
    if (confirmationAlert && reachability
        && reachability->currentReachabilityStatus() == net::NetworkStatus::ReachableViaWWAN) {
        // The request is parked in members while the question is open, because the button callback
        // receives just the alert and an index. There is room for one parked request.
        currentName_ = name;
        currentListener_ = std::move(listener);
        auto* alert = new ui::AlertView(alertTitle, alertBody, weak_from_this(), fnd::localizedString(QStringLiteral("Nie")),
                                        {fnd::localizedString(QStringLiteral("Tak"))});
        alert->setTag(kCellularAlertTag);
        alert->show();
        return;
    }
    beginConnectionForNameAndListener(name, std::move(listener));
}

void QXGamesGraphicsController::alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index)
{
    // Button 1 is the "Tak" that follows the cancel button "Nie". With another answer the parked
    // request is not started.
    if (!alert || alert->tag() != kCellularAlertTag || index != 1)
        return;
    beginConnectionForNameAndListener(currentName_, std::move(currentListener_));
}

void QXGamesGraphicsController::beginConnectionForNameAndListener(const QString& name, Listener listener)
{
    // The address doubles as the key of all tables. A source set with setArchiveURLSource takes
    // precedence over the configuration; when neither yields a text the key stays empty and is
    // refused below.
    QString key;
    if (archiveURLSource_) {
        key = archiveURLSource_(isRetina());
    } else if (const auto delegate = QXAppDelegate::sharedAppDelegate()) {
        const auto& context = delegate->currentContext();
        if (const auto configurator = context ? context->configurator() : nullptr)
            key = configurator->gamesResServerForRetina(isRetina());
    }
    const QUrl url(key);
    // Relative addresses and other schemes stop here, before any table is touched, and the
    // listener hears false at once.
    if (key.isEmpty() || !url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        qCWarning(lcQX) << "game graphics: no usable archive address in the configuration";
        if (listener)
            listener(false);
        return;
    }
    // One download per folder: another address for the same one (a screen of the other scale,
    // another account's configuration) while it runs would unpack a second archive over it.
    if (connections_.contains(key) || std::find(names_.cbegin(), names_.cend(), name) != names_.cend())
        return;
    auto connection = net::HttpConnection::connectionWithRequestDelegate(net::HttpRequest(url), weak_from_this());
    // isDownloading looks at this pointer alone, which is why cleanArraysForKey resets it together
    // with the entry.
    currentConnection_ = connection;
    // The tables are filled under the same key and emptied together in cleanArraysForKey. The
    // listener's table has an entry only when a listener was given, hence the test on the taken
    // value there.
    connections_.insert(key, connection);
    names_.insert(key, name);
    datas_.insert(key, QByteArray());
    if (listener)
        listeners_.insert(key, std::move(listener));
}

QString QXGamesGraphicsController::keyForConnection(const net::HttpConnection& connection) const
{
    // Callbacks carry only the connection, so the key is found by comparing object addresses. A
    // connection already forgotten gives an empty key, for which the tables hold nothing and no
    // listener is called.
    for (auto it = connections_.cbegin(); it != connections_.cend(); ++it)
        if (it.value().get() == &connection)
            return it.key();
    return {};
}

void QXGamesGraphicsController::cleanArraysForKey(const QString& key, bool loaded)
{
    // The local pointer keeps the connection alive until this method ends, as the call can come
    // from one of the connection's own callbacks.
    const auto connection = connections_.take(key);
    if (connection && connection == currentConnection_)
        currentConnection_.reset();
    names_.remove(key);
    datas_.remove(key);
    // Called last, when the tables no longer hold the key: a listener may therefore start the same
    // download again from inside its call.
    if (const Listener listener = listeners_.take(key))
        listener(loaded);
}

void QXGamesGraphicsController::connectionDidReceiveResponse(net::HttpConnection& connection,
                                                             const net::HttpResponse& response)
{
    // Statuses from 400 up, such as 404, are cancelled here, so the body of an error page is not
    // collected and unpacked as if it were the archive.
    if (response.statusCode() < 400)
        return;
    const QString key = keyForConnection(connection);
    qCInfo(lcQX) << "game graphics: the server answered" << response.statusCode();
    connection.cancel();
    cleanArraysForKey(key);
}

void QXGamesGraphicsController::connectionDidReceiveData(net::HttpConnection& connection, const QByteArray& chunk)
{
    const QString key = keyForConnection(connection);
    auto it = datas_.find(key);
    // A chunk for a download that was already forgotten has no buffer and is ignored.
    if (it == datas_.end())
        return;
    // The sum is tested before appending, so the buffer itself does not pass the cap: exactly 64
    // MiB (67108864 bytes) is still accepted, one byte more ends the download.
    if (it->size() + chunk.size() > kMaxArchiveBytes) {
        qCWarning(lcQX) << "game graphics: the archive is larger than" << kMaxArchiveBytes << "bytes";
        connection.cancel();
        cleanArraysForKey(key);
        return;
    }
    it->append(chunk);
}

void QXGamesGraphicsController::connectionDidFailWithError(net::HttpConnection& connection, const fnd::Error& error)
{
    qCInfo(lcQX) << "game graphics: the download failed:" << error.description;
    cleanArraysForKey(keyForConnection(connection));
}

void QXGamesGraphicsController::connectionDidFinishLoading(net::HttpConnection& connection)
{
    const QString key = keyForConnection(connection);
    if (key.isEmpty())
        return;
    unpack(key);
}

void QXGamesGraphicsController::unpack(const QString& key)
{
    // The worker gets copies of all it needs and touches no member. It fills a folder with "Tmp"
    // added to the final name, so a half-unpacked set is not mistaken for a finished one.
    const QString finalPath = imagePathForName(names_.value(key));
    const QString targetPath = finalPath + QStringLiteral("Tmp");
    const QByteArray data = datas_.value(key);
    // The bytes now travel with the worker; the entry stays so that the URL counts as busy.
    datas_.insert(key, QByteArray());
    const QString temporary = fnd::paths::ensureFolder(fnd::paths::temporary());
    const std::weak_ptr<QXGamesGraphicsController> weak = weak_from_this();
    fnd::dispatchBackground([weak, key, data, finalPath, targetPath, temporary] {
        bool unpacked = false;
        {
            // A name of its own, so two data roots' clients or a stale file never meet, and gone
            // once unpacked.
            QTemporaryFile archive(temporary + u'/' + fnd::md5Hex(targetPath).toUpper() + QStringLiteral("-XXXXXX.zip"));
            // Extraction works from the bytes in memory and starts only after the full copy was
            // written and flushed.
            if (archive.open() && archive.write(data) == data.size() && archive.flush())
                unpacked = extractZipDataToPath(data, targetPath);
            else
                qCWarning(lcQX) << "game graphics: could not store the archive:" << archive.errorString();
        }
        if (!unpacked)
            QDir(targetPath).removeRecursively();
        fnd::dispatchMain([weak, key, unpacked, finalPath, targetPath] {
            bool loaded = false;
            if (unpacked) {
                // A folder cannot be renamed onto one that still has content, so the old one goes
                // first. Should the rename fail, the new folder is dropped as well and the
                // listener hears false, which leaves the way open for another download.
                QDir(finalPath).removeRecursively();
                loaded = QDir().rename(targetPath, finalPath);
                if (!loaded)
                    QDir(targetPath).removeRecursively();
            }
            // The swap above needs no controller and happens even when it is gone; the weak
            // pointer guards just the bookkeeping and the listener.
            if (const auto self = weak.lock())
                self->cleanArraysForKey(key, loaded);
        });
    });
}

bool QXGamesGraphicsController::extractZipDataToPath(const QByteArray& data, const QString& path)
{
    // Leftovers of an interrupted run would otherwise mix with the new files and be renamed into
    // place with them.
    QDir target(path);
    if (target.exists() && !target.removeRecursively())
        return false;
    const auto archive = media::ZipArchive::open(data);
    if (!archive) {
        qCWarning(lcQX) << "game graphics: not a zip archive";
        return false;
    }
    // Every name is checked before anything is written: a hostile archive leaves nothing behind.
    const auto entries = archive->entries();
    if (qsizetype(entries.size()) > kMaxEntries) {
        qCWarning(lcQX) << "game graphics: too many entries:" << entries.size();
        return false;
    }
    for (const auto& entry : entries) {
        if (!entry.nameComplete || !isSafeEntryName(entry.name) || entry.link || entry.special || entry.encrypted) {
            qCWarning(lcQX) << "game graphics: refused the archive for its entry" << entry.name;
            return false;
        }
    }
    // Making "." creates the target folder itself with its missing parents, so even an archive
    // without entries leaves a folder.
    if (!target.mkpath(QStringLiteral(".")))
        return false;
    target.setPath(QFileInfo(path).absoluteFilePath());
    qint64 total = 0;
    qsizetype visited = 0;
    const bool whole = archive->readEntries(
        [&total](const media::ZipArchive::EntryInfo& entry) {
            // An entry stored in 1000 bytes may unpack to 1000 * 100 + 4096 = 104096 bytes, or to
            // what is left of the total when that is less.
            const qint64 ratioCap = entry.storedSize * kMaxCompressionRatio + kRatioSlack;
            return std::min(ratioCap, kMaxUnpackedBytes - total);
        },
        [&](const media::ZipArchive::EntryInfo& entry, std::optional<QByteArray> bytes) {
            // Counted first, so that visited - 1 is the index of this entry's counterpart in the
            // checked list; the bound has to be tested before that index is used.
            ++visited;
            // The directory walked the second time must be the one checked the first time.
            if (visited > qsizetype(entries.size()) || entries[std::size_t(visited - 1)].name != entry.name)
                return false;
            if (!bytes) {
                qCWarning(lcQX) << "game graphics: the entry" << entry.name << "is damaged or unpacks too large";
                return false;
            }
            // The running total narrows the limit given to the next entry: after 200 MiB, 56 MiB
            // of the 256 are left.
            total += bytes->size();
            if (!writeEntry(target, entry.name, *bytes)) {
                qCWarning(lcQX) << "game graphics: could not write" << entry.name;
                return false;
            }
            return true;
        });
    // The count catches what the result alone might not: a second walk that ended with fewer
    // entries than were checked.
    if (!whole || visited != qsizetype(entries.size())) {
        target.removeRecursively();
        return false;
    }
    // The folder is put in place by a rename that says the graphics are there: only once all of
    // it is on the disk, brought there with one sync.
    QString error;
    if (!fnd::WholeFile::syncWrittenUnder(target.path(), &error)) {
        qCWarning(lcQX) << "game graphics: the unpacked files did not reach the disk:" << error;
        target.removeRecursively();
        return false;
    }
    return true;
}
