/*
 * Passes the chats module's questions and requests on to the application delegate, which is held
 * weakly and locked for the length of each call. Once the delegate is gone, questions answer false
 * and requests do nothing.
 */
#include "app/QXDesktopChatsApplication.h"

#include "shell/QXAppDelegate.h"

QXDesktopChatsApplication::QXDesktopChatsApplication(std::weak_ptr<QXAppDelegate> delegate)
    : delegate_(std::move(delegate))
{
}

bool QXDesktopChatsApplication::isBackgroundTaskPending() const
{
    const auto delegate = delegate_.lock();
    return delegate && delegate->isBackgroundTaskPending();
}

void QXDesktopChatsApplication::setBackgroundTaskPending(bool pending)
{
    const auto delegate = delegate_.lock();
    // Setting the flag always goes through to a living delegate; clearing is dropped while the
    // delegate holds its own task, so the flag then stays as it was.
    if (!delegate || (!pending && delegate->holdsBackgroundTask()))
        return;
    delegate->setBackgroundTaskPending(pending);
}

void QXDesktopChatsApplication::finalizeProfileProtocolConnection()
{
    if (const auto delegate = delegate_.lock())
        delegate->finalizeProfileProtocolConnection();
}

bool QXDesktopChatsApplication::isApplicationInBackground() const
{
    const auto delegate = delegate_.lock();
    return delegate && delegate->isApplicationInBackground();
}

void QXDesktopChatsApplication::removeModalModuleController(const std::shared_ptr<QXModuleController>& module)
{
    if (const auto delegate = delegate_.lock())
        delegate->removeModalModuleController(module);
}
