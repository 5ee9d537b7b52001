#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

class QXErrorHandler;

// The profile's context as the foundation kit reaches it. The accounts subsystem's
// QXContextMutable derives from it and answers from its profile and its configuration; the
// kit's engines, handlers and web clients hold their context through this base.
class QXContext {
public:
    virtual ~QXContext() = default;

    // The access token the IM server gave the profile; null before the first token arrives
    // and after logout.
    virtual QString profileAccessToken() const = 0;
    // The account's QX number in decimal, and its password.
    virtual QString profileQxId() const = 0;
    virtual QString profileQxPassword() const = 0;

    // The context's error handler, made on first use; never null.
    virtual std::shared_ptr<QXErrorHandler> errorHandler() = 0;

    // The https address of the operator's web site that the web login posts to.
    virtual QUrl webLoginBase() const = 0;
    // The base addresses of the configured web services. Only their origins (https, host and
    // port) ever receive the profile's access token.
    virtual QList<QUrl> webServiceBaseURLs() const = 0;
};
