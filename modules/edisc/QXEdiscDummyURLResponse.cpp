/*
 * Stores the URL, status code, version and fields it is given, yet finds no header: even a field
 * passed to the constructor is reported as absent.
 */
#include "modules/edisc/QXEdiscDummyURLResponse.h"

QXEdiscDummyURLResponse::QXEdiscDummyURLResponse(QUrl url, int statusCode, QString httpVersion,
                                                 HeaderFields headerFields)
    : url_(std::move(url)), headerFields_(std::move(headerFields)), statusCode_(statusCode),
      httpVersion_(std::move(httpVersion))
{
}

std::optional<QString> QXEdiscDummyURLResponse::objectForHeaderField(const QString&) const
{
    return std::nullopt;
}
