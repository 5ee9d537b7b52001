#pragma once

#include <QUrl>

#include <memory>

class QXWebViewController;

// Hands the web screens' bridge calls to the application delegate. A call counts only when the
// screen's main frame made it while showing a page of the screen's own origin (scheme, host and
// port of the app's or account page's address): frames and pages of other origins must not act
// for the app, so their calls are dropped without a reply.
class QXWebPageBridge {
public:
    // Registers the web screens' message handler (at start-up).
    static void install();
    static void handleMessage(const std::shared_ptr<QXWebViewController>& screen, const QUrl& url, bool isMainFrame);
    static bool isSameOrigin(const QUrl& page, const QUrl& own);
};
