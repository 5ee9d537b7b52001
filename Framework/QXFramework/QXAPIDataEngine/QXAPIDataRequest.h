#pragma once

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataProgressReceiver.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"
#include "platform/foundation/Error.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// One request to a web service through QXAPIDataEngine: its type (which selects the handler),
// its parameters and its requester; after it has run, the handler's result and the error.
class QXAPIDataRequest : public std::enable_shared_from_this<QXAPIDataRequest> {
public:
    QXAPIDataRequest();
    QXAPIDataRequest(std::weak_ptr<QXAPIDataRequestDelegate> delegate, QString requestType,
                     bool needsAccessToken = false);

    const QVariantMap& params() const { return params_; }
    void setParams(QVariantMap params) { params_ = std::move(params); }
    // Ignored when the value or the key is none.
    void addParamForKey(const QVariant& value, const QString& key);

    // The requester is only watched: a requester that is gone hears nothing.
    std::shared_ptr<QXAPIDataRequestDelegate> delegate() const;
    void setDelegate(const std::weak_ptr<QXAPIDataRequestDelegate>& delegate);
    // Whether `delegate` is this request's requester (compared by identity, so a requester may
    // ask from its destructor).
    bool hasDelegate(const QXAPIDataRequestDelegate* delegate) const;

    std::shared_ptr<QXAPIDataProgressReceiver> progressReceiver() const { return progressReceiver_.lock(); }
    void setProgressReceiver(std::weak_ptr<QXAPIDataProgressReceiver> receiver)
    {
        progressReceiver_ = std::move(receiver);
    }

    // The handler's result; empty for none.
    const std::any& result() const { return result_; }
    void setResult(std::any result) { result_ = std::move(result); }
    template <class T>
    const T* resultAs() const
    {
        return std::any_cast<T>(&result_);
    }

    const std::optional<fnd::Error>& error() const { return error_; }
    void setError(std::optional<fnd::Error> error) { error_ = std::move(error); }

    // Given by the engine when the request is queued; 0 before.
    std::uint32_t requestId() const { return requestId_; }

    const QString& requestType() const { return requestType_; }
    void setRequestType(QString type) { requestType_ = std::move(type); }
    bool isKindOfRequestType(const QString& type) const;
    bool isKindOfRequestTypes(const QStringList& types) const;

    // When set, the answer's body goes to a file in that folder (its name reduced to a safe
    // one) instead of memory.
    const QString& pathOfFileToDownloadTo() const { return pathOfFileToDownloadTo_; }
    void setPathOfFileToDownloadTo(QString path) { pathOfFileToDownloadTo_ = std::move(path); }

    bool needsAccessToken() const { return needsAccessToken_; }
    void setNeedsAccessToken(bool needs) { needsAccessToken_ = needs; }

    // Calls the requester's handleResult when a requester is still there.
    void requestDidFinished();

    // For logs: parameters whose names speak of secrets are redacted.
    QString debugDescription() const;

private:
    friend class QXAPIDataEngine;
    void setRequestId(std::uint32_t id) { requestId_ = id; }

    QVariantMap params_;
    mutable std::mutex delegateMutex_;
    std::weak_ptr<QXAPIDataRequestDelegate> delegate_;
    const QXAPIDataRequestDelegate* delegateIdentity_ = nullptr;
    std::weak_ptr<QXAPIDataProgressReceiver> progressReceiver_;
    std::any result_;
    std::optional<fnd::Error> error_;
    std::uint32_t requestId_ = 0;
    QString requestType_;
    QString pathOfFileToDownloadTo_;
    bool needsAccessToken_ = false;
};
