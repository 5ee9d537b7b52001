#include "platform/net/SynchronousLoadCancel.h"

#include <QEventLoop>
#include <QMetaObject>

#include <algorithm>

namespace net {

void SynchronousLoadCancel::cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // Queued to the loop's own thread; the loop stays registered, and so alive, while the
    // lock is held here.
    for (QEventLoop* loop : loops_)
        QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
}

bool SynchronousLoadCancel::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool SynchronousLoadCancel::enter(QEventLoop* loop)
{
    std::lock_guard lock(mutex_);
    if (cancelled_)
        return false;
    loops_.push_back(loop);
    return true;
}

void SynchronousLoadCancel::leave(QEventLoop* loop)
{
    std::lock_guard lock(mutex_);
    loops_.erase(std::remove(loops_.begin(), loops_.end(), loop), loops_.end());
}

} // namespace net
