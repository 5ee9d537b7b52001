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
