#pragma once

#include <QJsonValue>
#include <QString>

// The outcome of a request of the online-archive client, on the main thread. Every answer is
// optional.
class QXArchiveAPIDelegate {
public:
    virtual ~QXArchiveAPIDelegate() = default;

    virtual void AOLDataReceived() {}
    virtual void AOLDataNotReceived() {}
    // The session that made the request ended before its answer: nothing failed that a user
    // should hear of, but whatever the owner waited for is let go, so the next session asks
    // afresh.
    virtual void AOLRequestEndedWithSession() {}
    virtual void AOLDataDeleted() {}
    virtual void AOLDataNotDeleted() {}
    // The parsed answer, undefined when the body was not JSON.
    virtual void searchInAOLFinishedWithData(const QJsonValue&) {}
    virtual void searchInAOLFailed() {}
    virtual void exportToAOLStartedSuccessfullyWithTicket(const QString&) {}
    virtual void exportToAOLDataReceivedSuccessfully() {}
    virtual void exportToAOLFinnishedSuccessfully() {}
    virtual void exportToAOLFailed() {}
};
