#include "platform/foundation/Base64.h"

namespace fnd {

namespace {

QByteArray::Base64Options base64Options(Base64Alphabet alphabet)
{
    return alphabet == Base64Alphabet::UrlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding;
}

} // namespace

QByteArray base64Encode(const QByteArray& data, Base64Alphabet alphabet, bool padded)
{
    QByteArray::Base64Options options = base64Options(alphabet);
    if (!padded)
        options |= QByteArray::OmitTrailingEquals;
    return data.toBase64(options);
}

std::optional<QByteArray> base64Decode(const QByteArray& text, Base64Alphabet alphabet)
{
    // Qt's strict mode rejects foreign characters and bad padding; a lone sixth bit group
    // (length 1 modulo 4) carries no whole byte and is refused here.
    qsizetype unpadded = text.size();
    while (unpadded > 0 && text.at(unpadded - 1) == '=')
        --unpadded;
    if (unpadded % 4 == 1)
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(text, base64Options(alphabet)
                                                           | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(*result);
}

} // namespace fnd
