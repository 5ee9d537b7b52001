/*
 * Holds the two values of a bye and turns them into the request's body.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

// The bye of the video-stream service: closes the stream of that id.
class ZUVAByeDataModel {
public:
    ZUVAByeDataModel() = default;

    const QString& streamId() const { return streamId_; }
    void setStreamId(const QString& streamId) { streamId_ = streamId; }
    const QString& authData() const { return authData_; }
    void setAuthData(const QString& authData) { authData_ = authData; }

    QVariantMap generateOutputDictionary() const;
    QByteArray generateOutputData() const;

private:
    // Both defaults are sent unless a setter replaces them; QXStreamManager sets the stream id and
    // leaves the authorisation data as it is.
    QString streamId_ = QStringLiteral("0923-123-523554-412424124");
    QString authData_ = QStringLiteral("noData");
};
