// Input: one e-disc answer. The first byte picks the status code from the table below; the rest
// is the body of the answer, and the same bytes (as text) every header field the answer parsers
// read. Each of the eighteen request types parses it, with and without an answer at all.
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscAPI.h"
#include "modules/edisc/QXEdiscAPIHandler.h"
#include "modules/edisc/QXEdiscAPIResult.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "Framework/QXFramework/QXCategories/NSHTTPURLResponse+QXCategory.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kCodes[] = {200, 201, 204, 304, 400, 401, 403, 404, 409, 500, 507, -1, -2, 0, 199, 999};

void readEntry(const QVariantMap& entry, int depth = 0)
{
    (void)QXEDiscFile::displayName(entry);
    (void)QXEDiscFile::fileSize(entry);
    (void)QXEDiscFile::isFolder(entry);
    (void)QXEDiscFile::isPublicFolder(entry);
    (void)QXEDiscFile::path(entry);
    (void)QXEdiscPath::pathForFolderMode(QXEdiscFolderModeUser).pathByAppendingFile(entry).url();
    if (depth < 2)
        for (const QVariant& child : QXEDiscFile::children(entry))
            readEntry(child.toMap(), depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int code = kCodes[data[0] % (sizeof(kCodes) / sizeof(kCodes[0]))];
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);
    QXEdiscAPIHandler handler(nullptr);
    std::optional<fnd::Error> error;
    const net::HttpResponse response(QUrl(QStringLiteral("https://e.example/me/file/user")), code,
                                     {{QStringLiteral("x-qxed-metadata"), text},
                                      {QStringLiteral("Set-Cookie"), text},
                                      {QStringLiteral("X-qxed-security-token"), text},
                                      {QStringLiteral("X-qxed-publink-managed-link"), text},
                                      {QStringLiteral("X-Qxed-Publink-Id"), text}});
    (void)debugDescriptionWithData(response, bytes);
    for (const QString& type : QXEdiscAPIHandler::requestTypes()) {
        for (const bool answered : {true, false}) {
            QXAPIDataRequest request({}, type);
            const std::any any = handler.handleResponseForDataRequestWithHttpResponseWithErr(
                bytes, request, answered ? std::optional(response) : std::nullopt, error);
            if (error)
                __builtin_trap(); // the handler never reports an error of its own
            const auto* result = std::any_cast<QXEdiscAPIResult>(&any);
            if (type == kQXEdiscReceiveFileDecision) {
                if (any.has_value())
                    __builtin_trap();
                continue;
            }
            if (!result || result->status() != QXEdiscAPIResult::statusForHTTPCode(answered ? code : 0))
                __builtin_trap();
            readEntry(result->result().toMap());
            (void)result->cookieForName(QStringLiteral("sessionID"));
        }
    }
    return 0;
}
