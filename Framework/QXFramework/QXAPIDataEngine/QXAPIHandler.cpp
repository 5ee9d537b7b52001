/*
 * Supplies the neutral defaults a handler subclass inherits when it leaves a hook alone, and keeps
 * one process-wide list of handler classes. The list and its mutex are function-local statics,
 * built on first use, so a static initialiser in another source file can already register a class.
 */
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIHandler.h"

#include <mutex>

namespace {

std::mutex& handlerRegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

QList<QXAPIHandlerClass>& handlerRegistry()
{
    static QList<QXAPIHandlerClass> classes;
    return classes;
}

} // namespace

QXAPIHandler::QXAPIHandler(std::shared_ptr<QXContext> context) : context_(std::move(context)) {}

QXAPIHandler::~QXAPIHandler() = default;

void QXAPIHandler::registerRequestsInAPIDataEngine(QXAPIDataEngine&) {}

bool QXAPIHandler::validateDataRequest(QXAPIDataRequest&)
{
    return false;
}

std::optional<net::HttpRequest> QXAPIHandler::prepareURLRequestForDataRequest(QXAPIDataRequest&)
{
    return std::nullopt;
}

QXAPIHandler::ConnectionFactory QXAPIHandler::networkHandler()
{
    return {};
}

std::any QXAPIHandler::handleResponseForDataRequestWithHttpResponseWithErr(
    const std::optional<QByteArray>&, QXAPIDataRequest&, const std::optional<net::HttpResponse>&,
    std::optional<fnd::Error>&)
{
    return {};
}

void QXAPIHandler::registerHandlerClass(const QXAPIHandlerClass& handlerClass)
{
    if (!handlerClass.isValid())
        return;
    std::lock_guard lock(handlerRegistryMutex());
    // Classes compare by their make pointer, so entering the same handler twice leaves one entry.
    if (!handlerRegistry().contains(handlerClass))
        handlerRegistry().append(handlerClass);
}

QList<QXAPIHandlerClass> QXAPIHandler::handlerClasses()
{
    std::lock_guard lock(handlerRegistryMutex());
    // The copy is made while the lock is held, so the caller walks its own snapshot.
    return handlerRegistry();
}
