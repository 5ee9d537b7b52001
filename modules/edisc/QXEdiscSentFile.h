#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <memory>

class QXEdiscManager;
namespace ui {
class ViewController;
}

inline const QString kQXEdiscFileChangedNotification = QStringLiteral("kQXEdiscFileChangedNotification");

enum QXEdiscSentFileState : int {
    QXEdiscSentFileStateNone = 0,
    QXEdiscSentFileStateError = 1,
    QXEdiscSentFileStateCanceled = 2,
    QXEdiscSentFileStateSent = 3,
    QXEdiscSentFileStateCached = 4,
    QXEdiscSentFileStatePending = 5,
    QXEdiscSentFileStateSending = 6,
    QXEdiscSentFileStateDownloading = 7,
    QXEdiscSentFileStateWaiting = 8,
    QXEdiscSentFileStateAwaitingDecision = 9,
    QXEdiscSentFileStateAwaitingUpload = 10,
    QXEdiscSentFileStateReadyToDownload = 11,
    // An own upload the end of its session (a sign-out) broke off before its file was in: the
    // service keeps the ticket in progress, though no bytes will come.
    QXEdiscSentFileStateInterrupted = 12,
};

// The client's record of one file passed between two users through a send ticket, on either
// side: the ticket as the service last described it, the file entry once known, the progress
// and the last error, and the one state the chat shows, derived from them. Every change is
// announced with kQXEdiscFileChangedNotification (object: the record), queued on the main
// thread.
class QXEdiscSentFile : public std::enable_shared_from_this<QXEdiscSentFile> {
public:
    enum SendStatus { SendUnknown = 0, SendInProgress, SendUploadCompleted, SendCompleted, SendCanceled, SendFailed,
                      SendExpired };
    enum AckStatus { AckUnknown = 0, AckAllowed, AckRejected };

    static std::shared_ptr<QXEdiscSentFile> sentFileWithTicketManager(const QVariantMap& ticket,
                                                                      const std::shared_ptr<QXEdiscManager>& manager);
    QXEdiscSentFile() = default;
    void initWithTicketManager(const QVariantMap& ticket, const std::shared_ptr<QXEdiscManager>& manager);

    void setManager(const std::shared_ptr<QXEdiscManager>& manager) { manager_ = manager; }
    std::shared_ptr<QXEdiscManager> manager() const { return manager_.lock(); }
    int state() const { return state_; }
    bool sent() const { return sent_; }
    void setTimestamp(const QDateTime& timestamp) { timestamp_ = timestamp; }
    const QDateTime& timestamp() const { return timestamp_; }
    void updateTimestamp();

    bool directionForTicket(const QVariantMap& ticket) const;
    static int sendStatusForTicket(const QVariantMap& ticket);
    static int ackStatusForTicket(const QVariantMap& ticket);
    int stateForTicket(const QVariantMap& ticket) const;

    void notifyStateChange();
    void clearError();
    void cancel();
    // The user's tap: starts the download of a known file (and shows it once at hand), or asks
    // for the file's entry first.
    void showInViewController(const std::shared_ptr<ui::ViewController>& viewController);

    void setWaiting(bool waiting);
    bool waiting() const { return state_ == QXEdiscSentFileStateWaiting; }
    void setCanceled(bool canceled);
    bool canceled() const { return state_ == QXEdiscSentFileStateCanceled; }
    void setInterrupted();

    QString ticketId() const { return ticket_.value(QStringLiteral("id")).toString(); }
    void setPercentDone(float percentDone);
    float percentDone() const { return percentDone_; }
    const QVariantMap& ticket() const { return ticket_; }
    int error() const { return error_; }
    const QVariantMap& file() const { return file_; }
    bool hasFile() const { return !file_.isEmpty(); }
    // The file's address on the e-disc (its path's url), empty while no file is known.
    QString fileURL() const;

    void setTicket(const QVariantMap& ticket);
    void setError(int status);
    void setFile(const QVariantMap& file);
    bool cached() const;

private:
    void doNotifyStateChange();

    QVariantMap ticket_;
    QVariantMap file_;
    std::weak_ptr<QXEdiscManager> manager_;
    int state_ = QXEdiscSentFileStateNone;
    float percentDone_ = 0;
    int error_ = 0;
    bool sent_ = false;
    QDateTime timestamp_;
};
