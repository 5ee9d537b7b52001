#pragma once

#include "Framework/QXFramework/QXAssignObjectProxy/QXAssignObjectProxy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Image.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <memory>

class QXGraphicalStatusController;
class QXImageDownload;

inline const QString kQXGraphicalStatusControlledDidUpdateImage = QStringLiteral("kQXGraphicalStatusControlledDidUpdateImage");

// Told when a graphical status it asked for has been downloaded and stored.
class QXGraphicalStatusControllerListener {
public:
    virtual ~QXGraphicalStatusControllerListener() = default;
    virtual void graphicalStatusControllerDidUpdateGraphicalStatusWithName(QXGraphicalStatusController* controller,
                                                                           const QString& name) = 0;
};

// Graphical statuses (wide pictures shown in place of a contact's status description): each
// downloaded once as an archive of three pieces from the add-ons server, composed into one
// stretchable picture, stored in the Library folder "statuses" and read from there afterwards.
// Listeners are held weakly and told once per download, in the order they asked. Main thread.
//
// The archive is read in memory: only its three pieces, each bounded in size and in pixels;
// nothing of it reaches the disk but the composed picture.
class QXGraphicalStatusController : public std::enable_shared_from_this<QXGraphicalStatusController> {
public:
    // The setting with the add-ons server's base address ("https://host[:port][/path]").
    static inline const QString kAddOnsServiceBaseKey = QStringLiteral("QXAddOnsServiceBase");
    static constexpr qint64 kMaxPieceStoredBytes = 512 * 1024;
    static constexpr qint64 kMaxPieceFileBytes = 8 * 1024 * 1024;
    static constexpr int kMaxPieceWidth = 4096;
    static constexpr int kMaxPieceHeight = 512;
    static constexpr int kCacheKiB = 8 * 1024;

    static std::shared_ptr<QXGraphicalStatusController> defaultController();

    QXGraphicalStatusController();
    ~QXGraphicalStatusController();

    // The picture when known (memory or disk), else null and a download, after which the
    // listener (when given) is told. An empty name answers null and starts nothing.
    ui::Image graphicalStatusWithNameAndListener(const QString& name,
                                                 const std::shared_ptr<QXGraphicalStatusControllerListener>& listener);
    ui::Image graphicalStatusWithName(const QString& name) { return graphicalStatusWithNameAndListener(name, nullptr); }
    void removeListener(const QXGraphicalStatusControllerListener* listener);
    void removeListenerForGraphicalStatusWithName(const QXGraphicalStatusControllerListener* listener,
                                                  const QString& name);

    // The download address of a status: the add-ons base, "/newuserbar/get/id/" and the name
    // percent-escaped as UTF-8.
    QString keyForName(const QString& name) const;
    // The "statuses" folder in the Library folder, made when missing.
    static QString pathForStorageDirectory();
    static QString imagePathForName(const QString& name);

    // The picture composed from the archive's pieces; null when the archive gives none.
    static ui::Image extractImageFromZipDataForName(const QByteArray& zipData, const QString& name);
    // Left, middle and right pieces by file name, side by side; null without a right piece or
    // for a zero width or height. Stretchable: the middle piece's last column widens.
    static ui::Image graphicalStatusImageWithImages(const QMap<QString, QImage>& pieces);

    void clearCache();
    bool isDownloading(const QString& name) const { return connections_.contains(keyForName(name)); }
    // Only for tests and tools: the base that wins over the setting.
    void setAddOnsBase(const QString& base) { addOnsBase_ = base; }

private:
    using ListenerProxy = QXAssignObjectProxy<QXGraphicalStatusControllerListener>;
    void downloadDidEnd(const QString& key, const QByteArray* body);
    void postNotificationsForKey(const QString& key);
    void cleanArraysForKey(const QString& key);
    QString addOnsBase() const;
    static QString storageDirectory();

    QHash<QString, QString> names_;
    QHash<QString, std::shared_ptr<QXImageDownload>> connections_;
    QHash<QString, QList<std::shared_ptr<ListenerProxy>>> listeners_;
    QCache<QString, ui::Image> cache_{kCacheKiB};
    QString addOnsBase_;
    fnd::ObserverRegistration memoryWarning_;
};
