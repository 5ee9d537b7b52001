#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The invite of the video-stream service: the client, its place and connection and its
// authorisation, asking for a stream.
class ZUVAInviteDataModel {
public:
    ZUVAInviteDataModel() = default;

    const QString& streamId() const { return streamId_; }
    void setStreamId(const QString& streamId) { streamId_ = streamId; }
    const QString& clientName() const { return clientName_; }
    void setClientName(const QString& name) { clientName_ = name; }
    const QString& authData() const { return authData_; }
    void setAuthData(const QString& authData) { authData_ = authData; }

    // The document in XMLDataWriter's dictionary convention.
    QVariantMap generateOutputDictionary() const;
    QByteArray generateOutputData() const;

private:
    QString streamId_ = QStringLiteral("0923-123-523554-412424124");
    QString clientName_ = QStringLiteral("IPHONE streamer ver 1");
    QString authData_;
};
