/*
 * Keeps a request's parameters and outcome, and hands the finished request back to its requester.
 * The requester is held twice: a weak pointer to call it and a plain address to recognise it.
 * delegateMutex_ guards these two and no other field.
 */
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"

#include "platform/foundation/Log.h"

#include <QStringList>

QXAPIDataRequest::QXAPIDataRequest() = default;

QXAPIDataRequest::QXAPIDataRequest(std::weak_ptr<QXAPIDataRequestDelegate> delegate, QString requestType,
                                   bool needsAccessToken)
    : requestType_(std::move(requestType)), needsAccessToken_(needsAccessToken)
{
    setDelegate(delegate);
}

void QXAPIDataRequest::addParamForKey(const QVariant& value, const QString& key)
{
    // An invalid value leaves an earlier one for the key in place. An empty key that isn't null is
    // accepted.
    if (!value.isValid() || key.isNull())
        return;
    params_.insert(key, value);
}

std::shared_ptr<QXAPIDataRequestDelegate> QXAPIDataRequest::delegate() const
{
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void QXAPIDataRequest::setDelegate(const std::weak_ptr<QXAPIDataRequestDelegate>& delegate)
{
    std::lock_guard lock(delegateMutex_);
    delegate_ = delegate;
    const auto strong = delegate.lock();
    // Only ever compared, never dereferenced; null when the requester is already gone.
    delegateIdentity_ = strong.get();
}

bool QXAPIDataRequest::hasDelegate(const QXAPIDataRequestDelegate* delegate) const
{
    std::lock_guard lock(delegateMutex_);
    // In a requester's destructor the weak pointer has expired but the address still matches. Null
    // matches nothing, even on a request without a requester.
    return delegate && delegateIdentity_ == delegate;
}

bool QXAPIDataRequest::isKindOfRequestType(const QString& type) const
{
    return requestType_ == type;
}

bool QXAPIDataRequest::isKindOfRequestTypes(const QStringList& types) const
{
    return types.contains(requestType_);
}

void QXAPIDataRequest::requestDidFinished()
{
    // The strong pointer keeps the requester alive through the call, and the mutex is free again
    // by then, so handleResult may change the delegate. The request itself must be held in a
    // shared_ptr.
    if (const auto requester = delegate())
        requester->handleResult(shared_from_this());
}

QString QXAPIDataRequest::debugDescription() const
{
    static const QStringList secretWords = {QStringLiteral("pass"), QStringLiteral("token"),
                                            QStringLiteral("cookie"), QStringLiteral("auth"),
                                            QStringLiteral("secret")};
    QStringList shown;
    for (auto it = params_.cbegin(); it != params_.cend(); ++it) {
        bool secret = false;
        // Part of a name is enough, in either case: "userPassword" is redacted for "pass", and so
        // is "author" for "auth".
        for (const QString& word : secretWords)
            secret = secret || it.key().contains(word, Qt::CaseInsensitive);
        const QString value = it.value().toString();
        shown << QStringLiteral("%1 = %2").arg(it.key(), secret ? fnd::redacted(value) : value);
    }
    return QStringLiteral("<QXAPIDataRequest id %1 type %2 token %3 params {%4}%5%6>")
        .arg(requestId_)
        .arg(requestType_, needsAccessToken_ ? QStringLiteral("needed") : QStringLiteral("not needed"),
             shown.join(QStringLiteral("; ")),
             error_ ? QStringLiteral(" error ") + error_->debugDescription() : QString(),
             pathOfFileToDownloadTo_.isEmpty() ? QString() : QStringLiteral(" to file ") + pathOfFileToDownloadTo_);
}
