/*
 * Starts tagged connections and reads a tag back from the plain connection a delegate is handed,
 * where a run-time type check tells tagged connections from others.
 */
#include "Framework/QXFramework/QXURLConnection/QXURLConnectionWithTag.h"

std::shared_ptr<QXURLConnectionWithTag> QXURLConnectionWithTag::connectionWithRequestDelegateTag(
    const net::HttpRequest& request, std::weak_ptr<net::HttpConnectionDelegate> delegate, const QString& tag)
{
    auto connection = std::make_shared<QXURLConnectionWithTag>(request, std::move(delegate), tag);
    connection->start();
    return connection;
}

QString QXURLConnectionWithTag::tagOf(const net::HttpConnection& connection)
{
    const auto* tagged = dynamic_cast<const QXURLConnectionWithTag*>(&connection);
    return tagged ? tagged->tag() : QString();
}
