#pragma once

#include "modules/chats/QXChatsModuleApplication.h"

#include <memory>

class QXAppDelegate;

// The application as the chats module sees it, over the desktop client's delegate. A minimised
// desktop client stays online through the delegate's own background task; an acknowledgement
// that arrives meanwhile ends only the module's wait, never that hold, so the flag is cleared
// for the module only while the delegate holds no task of its own.
class QXDesktopChatsApplication : public QXChatsModuleApplication {
public:
    explicit QXDesktopChatsApplication(std::weak_ptr<QXAppDelegate> delegate);

    bool isBackgroundTaskPending() const override;
    void setBackgroundTaskPending(bool pending) override;
    void finalizeProfileProtocolConnection() override;
    bool isApplicationInBackground() const override;
    void removeModalModuleController(const std::shared_ptr<QXModuleController>& module) override;

private:
    std::weak_ptr<QXAppDelegate> delegate_;
};
