#pragma once

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIHandlerClass.h"
#include "platform/foundation/Error.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <QByteArray>
#include <QList>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class QXAPIDataEngine;
class QXAPIDataRequest;
class QXContext;

// The base of the REST handlers. A subclass fills the hooks below for the request types it
// registers; the engine makes one instance per request and drops it when the request is done.
//
// Every handler class is entered in the process's handler registry at start-up
// (registerHandlerClass(QXAPIHandlerClass::of<MyHandler>())); each engine asks every entered
// class to register its request types before it looks up its first request.
class QXAPIHandler {
public:
    // Makes the connection for a request; the handler's choice of connection class.
    using ConnectionFactory = std::function<std::shared_ptr<net::HttpConnection>(
        const net::HttpRequest& request, std::weak_ptr<net::HttpConnectionDelegate> delegate)>;

    explicit QXAPIHandler(std::shared_ptr<QXContext> context);
    virtual ~QXAPIHandler();
    QXAPIHandler(const QXAPIHandler&) = delete;
    QXAPIHandler& operator=(const QXAPIHandler&) = delete;

    // Class operation: a subclass calls engine.registerAPIHandlerForRequestTypes with its own
    // class and its request types. The base registers nothing.
    static void registerRequestsInAPIDataEngine(QXAPIDataEngine& engine);

    // true means the request is not acceptable (a parameter is missing).
    virtual bool validateDataRequest(QXAPIDataRequest& request);
    // Method, URL, header fields and body for the request; none when it can't be built.
    virtual std::optional<net::HttpRequest> prepareURLRequestForDataRequest(QXAPIDataRequest& request);
    // The connection to use; empty means the system's HttpConnection.
    virtual ConnectionFactory networkHandler();
    // Turns the answer into the request's result. `data` is none when the body went to a file
    // or nothing arrived; the connection's own error, if any, is already the request's error.
    // An error put in `error` becomes the request's error.
    virtual std::any handleResponseForDataRequestWithHttpResponseWithErr(
        const std::optional<QByteArray>& data, QXAPIDataRequest& request,
        const std::optional<net::HttpResponse>& response, std::optional<fnd::Error>& error);

    const std::shared_ptr<QXContext>& context() const { return context_; }

    // The process's handler registry.
    static void registerHandlerClass(const QXAPIHandlerClass& handlerClass);
    static QList<QXAPIHandlerClass> handlerClasses();

private:
    std::shared_ptr<QXContext> context_;
};
