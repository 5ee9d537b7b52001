#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The stream that the video-stream service granted in its answer to an invite: where to
// upload, with which token, and the number of the first chunk.
class ZUVAInviteResponseModel {
public:
    // initWithStreamId:withStreamURL:withToken:validFor:withStratChunk:
    ZUVAInviteResponseModel(QString streamId, QString streamURL, QString token, int tokenValidity,
                            int startChunkNumber);

    // The invite's answer: an XML document whose root has the children "stream-id",
    // "stream-location", "token", "token-validity" and "start-chunk-number" (the text of the
    // first child of each name). None when the answer is not well-formed XML (a DTD is refused,
    // no entity is loaded), lacks one of the five, or holds a validity or chunk number that is
    // not an integer.
    static std::optional<ZUVAInviteResponseModel> modelWithXMLData(const QByteArray& answer);

    int startChunkNumber() const { return startChunkNumber_; }
    int tokenValidity() const { return tokenValidity_; }
    const QString& streamURL() const { return streamURL_; }
    const QString& token() const { return token_; }
    const QString& streamId() const { return streamId_; }

private:
    int startChunkNumber_ = 0;
    int tokenValidity_ = 0;
    QString streamURL_;
    QString token_;
    QString streamId_;
};
