#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>

// Told of a synchronous e-disc transfer's progress, on the thread that waits for it. Each
// operation answers true to go on and false to stop the transfer.
class QXEdiscNetworkProgressReceiver {
public:
    virtual ~QXEdiscNetworkProgressReceiver() = default;
    // Bytes of the request's body sent so far and to send in all; the transfer's file entry
    // and ticket id (empty when the request table does not describe the transfer).
    virtual bool notifyDataSentWithContentLengthFileAndTicketId(std::int32_t sent, std::int32_t contentLength,
                                                                const QVariantMap& file, const QString& ticketId) = 0;
    // Body bytes received so far and the answer's "Content-Length" (0 when it gave none).
    virtual bool notifyDataDownloadedWithContentLengthFileAndTicketId(std::int32_t downloaded,
                                                                      std::int32_t contentLength,
                                                                      const QVariantMap& file,
                                                                      const QString& ticketId) = 0;
};
