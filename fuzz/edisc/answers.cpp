// Input: one e-disc answer. The bytes are the body of a send-ticket answer, and the same
// bytes (as text) the "X-Qxed-Metadata" and "Set-Cookie" fields of an upload's answer.
#include "modules/edisc/QXEdiscAPI.h"
#include "modules/edisc/QXEdiscAPIHandler.h"
#include "modules/edisc/QXEdiscAPIResult.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    QXEdiscAPIHandler handler(nullptr);
    std::optional<fnd::Error> error;
    for (const QString& type : {kQXEdiscCreateTicket, kQXEdiscFileCreate, kQXEdiscSignIn}) {
        QXAPIDataRequest request({}, type);
        const net::HttpResponse response(QUrl(QStringLiteral("https://e.example/send_ticket")), 201,
                                         {{QStringLiteral("X-Qxed-Metadata"), text},
                                          {QStringLiteral("Set-Cookie"), text},
                                          {QStringLiteral("X-qxed-security-token"), text}});
        const std::any any = handler.handleResponseForDataRequestWithHttpResponseWithErr(bytes, request, response, error);
        const auto* result = std::any_cast<QXEdiscAPIResult>(&any);
        if (!result || result->status() != 0)
            __builtin_trap();
        const QVariantMap ticket =
            result->result().toMap().value(QStringLiteral("result")).toMap().value(QStringLiteral("send_ticket")).toMap();
        (void)ticket.value(QStringLiteral("id")).toString();
        (void)result->cookieForName(QStringLiteral("sessionID"));
    }
    return 0;
}
