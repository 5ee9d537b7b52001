#pragma once

#include "modules/edisc/stream/QXConnectionManagerDelegate.h"
#include "modules/edisc/stream/ZUVAInviteResponseModel.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Sends one recording to the video-stream service: an invite, the upload of the whole
// recording to the stream the invite's answer names, and a bye; each request starts only when
// the previous one has answered. A failed request, or an answer that does not fit the step the
// exchange is in, ends the exchange where it stands; nothing is retried. Main thread only.
class QXStreamManager : public QXConnectionManagerDelegate, public std::enable_shared_from_this<QXStreamManager> {
public:
    enum class State { Idle, Invited, Uploading, Closing, Done };

    // The user-defaults key of the signalling service's base URL, and its default (the service
    // speaks plain HTTP on port 8080; a base naming https is used as given).
    static inline const QString kSignallingBaseURLKey = QStringLiteral("QXStreamSignallingBaseURL");
    static inline const QString kDefaultSignallingBaseURL = QStringLiteral("http://stream.qx.invalid:8080");
    static QString signallingBaseURL();

    QXStreamManager() = default;

    void startNewDialogForVideoDataUpload(const QByteArray& data);
    void startNewDialog();
    void uploadVideoData();
    void closeDialog();

    void didReceivedInviteResponseString(const QString& answer) override;
    void didReceivedVideoUploadResponse(const QString& answer) override;
    void didReceivedByeResponseString(const QString& answer) override;

    const QByteArray& dataForUpload() const { return dataForUpload_; }
    const std::optional<ZUVAInviteResponseModel>& streamDescription() const { return streamDescription_; }
    State state() const { return state_; }
    // The exchange stopped before its end (a hostile or unusable answer).
    bool isAbandoned() const { return abandoned_; }

private:
    void abandon(const char* why);

    QByteArray dataForUpload_;
    std::optional<ZUVAInviteResponseModel> streamDescription_;
    State state_ = State::Idle;
    bool abandoned_ = false;
};
