/*
 * Runs prepared calls later, on the main thread or on a given thread, by handing them to the
 * dispatch helpers or to Qt's queued invocation.
 */
#include "Framework/QXFramework/QXCategories/NSInvocation+QXCategory.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>

void invokeAfterDelay(const QXInvocation& invocation, double seconds)
{
    fnd::dispatchAfter(fnd::seconds(seconds), invocation);
}

void invokeOnMainThreadWaitUntilDone(const QXInvocation& invocation, bool wait)
{
    if (wait)
        fnd::dispatchMainSync(invocation);
    else
        fnd::dispatchMain(invocation);
}

void invokeOnThreadWaitUntilDone(const QXInvocation& invocation, QThread* thread, bool wait)
{
    if (!thread)
        return;
    // A blocking queued call to the current thread would deadlock, so the call runs directly.
    if (wait && thread == QThread::currentThread()) {
        invocation();
        return;
    }
    // The dispatcher serves as the context object that lives in the target thread. A thread
    // without one gets no call, and the caller does not wait.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread);
    if (!dispatcher)
        return;
    QMetaObject::invokeMethod(dispatcher, invocation, wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}
