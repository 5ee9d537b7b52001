// Input: the body of an answer to a video-stream invite, as the service sent it.
#include "modules/edisc/stream/ZUVAInviteResponseModel.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto model = ZUVAInviteResponseModel::modelWithXMLData(bytes);
    // What the stream manager hands it: the body decoded as text and encoded again.
    (void)ZUVAInviteResponseModel::modelWithXMLData(QString::fromUtf8(bytes).toUtf8());
    if (model) {
        // Read values are trimmed texts of the answer itself; nothing is expanded past it.
        if (model->streamURL().size() > bytes.size() || model->token().size() > bytes.size()
            || model->streamId().size() > bytes.size())
            __builtin_trap();
        if (model->streamURL() != model->streamURL().trimmed())
            __builtin_trap();
    }
    return 0;
}
