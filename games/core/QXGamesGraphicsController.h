#pragma once

#include "platform/net/HttpConnectionDelegate.h"
#include "platform/ui/AlertViewDelegate.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace net {
class HttpConnection;
}

// The games' images: one zip archive from the games resource service, unpacked into
// Library/GameCenter. The shared controller downloads it (asking first on a mobile link), unpacks
// it on a worker into a fresh Library/GameCenterTmp and swaps that in on the main thread only
// once every entry was written. Screens ask isGameGraphicsLoaded before starting a game; every
// game layer builds its image paths with getPathForResourceFileName.
class QXGamesGraphicsController : public net::HttpConnectionDelegate,
                                  public ui::AlertViewDelegate,
                                  public std::enable_shared_from_this<QXGamesGraphicsController> {
public:
    // Told once on the main thread when the download ends: whether the archive is in place.
    using Listener = std::function<void(bool loaded)>;

    static constexpr int kCellularAlertTag = 100;
    // The download is kept in memory: a longer answer is dropped as a failed transfer.
    static constexpr qint64 kMaxArchiveBytes = qint64(64) << 20;
    // Caps of an archive's contents.
    static constexpr qint64 kMaxUnpackedBytes = qint64(256) << 20;
    static constexpr qsizetype kMaxEntries = 10000;
    // An entry may unpack to at most this many times its stored size (plus kRatioSlack, as tiny
    // entries compress far better than images do).
    static constexpr qint64 kMaxCompressionRatio = 100;
    static constexpr qint64 kRatioSlack = 4096;

    static inline const QString kArchiveName = QStringLiteral("GameCenter");
    static inline const QString kLoginTitle = QStringLiteral("Aplikacja wymaga pobrania %iMB dodatkowych danych.");
    static inline const QString kGameTitle = QStringLiteral("Gra wymaga pobrania %iMB dodatkowych danych.");
    static inline const QString kCellularMessage = QStringLiteral("Łączysz się przez sieć komórkową. Pobrać mimo to?");
    static inline const QString kWaitMessage = QStringLiteral("Poczekaj, aż załadują się grafiki do gier.");

    static std::shared_ptr<QXGamesGraphicsController> defaultController();

    // YES once Library/GameCenter exists. Else NO, after telling the user to wait (a download
    // runs) or offering the download.
    static bool isGameGraphicsLoaded();
    // Library + the game's folder + the file name; empty for an id without images.
    static QString getPathForResourceFileName(int gameId, const QString& fileName);
    // Library/name.
    static QString imagePathForNameInGames(const QString& name);
    // Library, made when missing.
    static QString pathForStorageDirectoryInGames();
    // The size in megabytes the questions name: 16 at screen scale 2, else 6.
    static int archiveMegabytes();

    // Makes sure Library/name is there, downloading the archive when it is not (after asking on
    // a mobile link when `confirmationAlert`). An empty name is refused with a logged error.
    void gameGraphicsArchiveWithNameAndListenerAndConfirmationAlertAlertTitleAlertBody(
        const QString& name, Listener listener, bool confirmationAlert, const QString& alertTitle,
        const QString& alertBody);
    // The same, asking on a mobile link with the login's title.
    void gameGraphicsArchiveWithNameAndListener(const QString& name, Listener listener);
    // Starts the download of the configured archive unless one for the same URL runs.
    void beginConnectionForNameAndListener(const QString& name, Listener listener);

    QString imagePathForName(const QString& name) const { return imagePathForNameInGames(name); }
    QString pathForStorageDirectory() const { return pathForStorageDirectoryInGames(); }
    QString currentName() const { return currentName_; }
    bool isDownloading() const { return currentConnection_ != nullptr; }

    // The archive's address for a scale-2 screen (true) or not: the configuration's
    // gamesResServerForRetina of the application delegate's current context unless set.
    using ArchiveURLSource = std::function<QString(bool retina)>;
    void setArchiveURLSource(ArchiveURLSource source) { archiveURLSource_ = std::move(source); }

    // Unpacks `data` into the folder `path`, which is emptied first. The whole archive is refused
    // (and the folder removed) when an entry's name is absolute, climbs out with "..", holds a
    // backslash or a drive, when an entry is a link or a device, is encrypted or damaged, or when
    // a cap is passed. Answers whether every entry was written.
    static bool extractZipDataToPath(const QByteArray& data, const QString& path);

    // ui::AlertViewDelegate.
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index) override;
    // net::HttpConnectionDelegate.
    void connectionDidReceiveResponse(net::HttpConnection& connection, const net::HttpResponse& response) override;
    void connectionDidReceiveData(net::HttpConnection& connection, const QByteArray& chunk) override;
    void connectionDidFinishLoading(net::HttpConnection& connection) override;
    void connectionDidFailWithError(net::HttpConnection& connection, const fnd::Error& error) override;

private:
    QString keyForConnection(const net::HttpConnection& connection) const;
    // Forgets the download of `key` and tells its listener.
    void cleanArraysForKey(const QString& key, bool loaded = false);
    void unpack(const QString& key);

    QHash<QString, QString> names_;
    QHash<QString, std::shared_ptr<net::HttpConnection>> connections_;
    QHash<QString, QByteArray> datas_;
    QHash<QString, Listener> listeners_;
    QString currentName_;
    Listener currentListener_;
    std::shared_ptr<net::HttpConnection> currentConnection_;
    ArchiveURLSource archiveURLSource_;
};
