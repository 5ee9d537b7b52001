#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QLocalServer;

// The way in for later starts on a data root: the client that owns the root (QXDataRootLock)
// listens on a local socket under it; a later start hands its link over and exits. A link
// reaches the running client as if the system had opened it.
class QXLinkForwarder : public QObject {
public:
    explicit QXLinkForwarder(QString socketPath, QObject* parent = nullptr);
    ~QXLinkForwarder() override;

    // "<data root>/qx-links" (made under the data root so two data roots never meet).
    static QString socketPathForDataRoot(const QString& dataRoot);

    // Sends the link to a running client; false when none is listening (or it did not take it).
    bool forward(const QUrl& link, int timeoutMs = 2000) const;
    // Starts listening; every link received goes to `received` on the main thread. False when
    // another client is listening already.
    bool listen(std::function<void(const QUrl&)> received);

private:
    QString socketPath_;
    QLocalServer* server_ = nullptr;
    std::function<void(const QUrl&)> received_;
};
