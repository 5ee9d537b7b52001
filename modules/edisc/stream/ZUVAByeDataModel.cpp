/*
 * Builds the bye document as a dictionary of the stream id and the authorisation, both as CDATA,
 * and has XMLDataWriter serialise it.
 */
#include "modules/edisc/stream/ZUVAByeDataModel.h"

#include "modules/edisc/stream/XMLDataWriter.h"
#include "modules/edisc/stream/ZUVADictionary.h"

QVariantMap ZUVAByeDataModel::generateOutputDictionary() const
{
    return {
        {QStringLiteral("stream-id"), zuva::cdata(streamId_)},
        {QStringLiteral("auth"), zuva::auth(authData_)},
    };
}

QByteArray ZUVAByeDataModel::generateOutputData() const
{
    return XMLDataWriter::generateXmlFromDictionary(generateOutputDictionary());
}
