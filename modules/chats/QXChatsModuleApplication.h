#pragma once

#include <memory>

class QXModuleController;

// What the chats module asks of the application delegate: the flag that sent texts wait for
// their acknowledgement (the delegate keeps the connection open meanwhile), closing the IM
// connection once they no longer wait while the application is in the background (a desktop
// window that only lost the focus is not), whether it is, and removing a modal module.
class QXChatsModuleApplication {
public:
    virtual ~QXChatsModuleApplication() = default;
    virtual bool isBackgroundTaskPending() const = 0;
    virtual void setBackgroundTaskPending(bool pending) = 0;
    virtual void finalizeProfileProtocolConnection() = 0;
    virtual bool isApplicationInBackground() const = 0;
    virtual void removeModalModuleController(const std::shared_ptr<QXModuleController>&) {}
};
