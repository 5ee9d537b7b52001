#pragma once

#include "modules/status/QXImageControllerRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"

#include <QList>

#include <memory>

class QXImageController;
class QXImageDownload;

// The one download of a key, made from the description of its first request; every request
// for the key that comes while it is registered waits on it.
class QXImageControllerFetcher : public QXImageControllerRequestDesc,
                                 public std::enable_shared_from_this<QXImageControllerFetcher> {
public:
    QXImageControllerFetcher(const QXImageControllerRequestDesc& desc, std::weak_ptr<QXImageController> controller,
                             bool forAvatar);
    ~QXImageControllerFetcher() override;

    const QList<std::shared_ptr<QXImageRequest>>& requests() const { return requests_; }
    void addRequest(const std::shared_ptr<QXImageRequest>& request);
    void removeRequest(const std::shared_ptr<QXImageRequest>& request);
    bool isForAvatar() const { return forAvatar_; }
    bool hasStarted() const { return started_; }

    // Starts the download after `delay` seconds on the shared clock.
    void scheduleStart(double delay);
    void start();
    void startForAvatar();
    // Withdraws a scheduled start and stops an ordinary download; a running avatar download
    // goes on and writes its file.
    void cancel();

private:
    // The download is over: the controller forgets this fetcher. Null once the controller is gone.
    std::shared_ptr<QXImageController> finishWithController();
    void downloadDidFail(const fnd::Error& error);
    void downloadDidFinish(const QByteArray& body);

    std::weak_ptr<QXImageController> controller_;
    QList<std::shared_ptr<QXImageRequest>> requests_;
    std::shared_ptr<QXImageDownload> download_;
    fnd::Clock::TaskId startTask_ = 0;
    bool forAvatar_ = false;
    bool started_ = false;
    QString avatarPath_;
    // A running avatar download outlives its withdrawal from the controller: its file serves
    // the next ask.
    std::shared_ptr<QXImageControllerFetcher> keepAlive_;
};
