/*
 * Describes the invite as nested dictionaries and has XMLDataWriter serialise them. Only the
 * stream id, client name and authorisation data come from the model's fields; the place,
 * connection and application entries are constants.
 */
#include "modules/edisc/stream/ZUVAInviteDataModel.h"

#include "modules/edisc/stream/XMLDataWriter.h"
#include "modules/edisc/stream/ZUVADictionary.h"

QVariantMap ZUVAInviteDataModel::generateOutputDictionary() const
{
    using zuva::attributed;
    // Here "value" is the name of the XML attribute, handed to attributed() as its first argument;
    // it is not the dictionary key of the same spelling.
    const auto value = QStringLiteral("value");
    // The keys are the element names that are sent, so respelling one changes the request.
    // QVariantMap sorts them, so "appliactions" follows "appdend" in the document whatever the
    // order here. The empty map gives "vas" an element without content.
    return {
        {QStringLiteral("appdend"), attributed(QStringLiteral("stream-id"), streamId_)},
        {QStringLiteral("client-application"), QVariantMap{{QStringLiteral("name"), attributed(value, clientName_)}}},
        {QStringLiteral("loc-info"),
         QVariantMap{{QStringLiteral("cell-id"), attributed(value, QStringLiteral("10737"))},
                     {QStringLiteral("gps"),
                      QVariantMap{{QStringLiteral("latitude"), attributed(value, QStringLiteral("52.007"))},
                                  {QStringLiteral("longitude"), attributed(value, QStringLiteral("18.007"))}}}}},
        {QStringLiteral("connection"),
         QVariantMap{{QStringLiteral("op-id"), attributed(value, QStringLiteral("26001"))},
                     {QStringLiteral("type"), attributed(value, QStringLiteral("UMTS"))},
                     {QStringLiteral("quality"), attributed(value, QStringLiteral("6"))}}},
        {QStringLiteral("auth"), zuva::auth(authData_)},
        {QStringLiteral("vas"), QVariantMap()},
        {QStringLiteral("appliactions"),
         QVariantMap{{QStringLiteral("application"),
                      QVariantMap{{QStringLiteral("name"), attributed(value, QStringLiteral("wernox"))},
                                  {QStringLiteral("application-data"), zuva::cdata(QStringLiteral("app data"))}}}}},
    };
}

QByteArray ZUVAInviteDataModel::generateOutputData() const
{
    return XMLDataWriter::generateXmlFromDictionary(generateOutputDictionary());
}
