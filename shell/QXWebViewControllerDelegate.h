#pragma once

class QXWebViewController;

// What the web screen tells its opener; every operation is optional.
class QXWebViewControllerDelegate {
public:
    virtual ~QXWebViewControllerDelegate() = default;
    virtual void deleteApp() {}
    virtual void showAbuseView() {}
    virtual void showRateView() {}
    // The user left the screen with its back button (it has asked to be dismissed already).
    virtual void webViewControllerDidCancel(QXWebViewController*) {}
};
