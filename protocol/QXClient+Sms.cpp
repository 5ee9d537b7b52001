// Texts to phones, written from the background queue like texts to contacts.
#include "protocol/QXClient.h"

#include "protocol/QXNetwork.h"

qint32 QXClient::sendSmsWithTextToPhoneNumber(const QString& text, const QString& phoneNumber)
{
    const qint32 sequenceNumber = getUniqueID();
    sendInBackground([text, phoneNumber, sequenceNumber](QXNetwork& network) {
        network.sendSmsWithTextToPhoneNumberWithSeqNumber(text, phoneNumber, sequenceNumber);
    });
    return sequenceNumber;
}
