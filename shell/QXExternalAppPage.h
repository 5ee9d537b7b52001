#pragma once

#include <QString>

// A screen whose page may call the client through the bridge: the replies go back into that
// page. The shell answers calls without knowing the web engine, which only its web screens
// link.
class QXExternalAppPage {
public:
    virtual ~QXExternalAppPage() = default;
    // evaluateJSinWebView: runs a reply script in the page (nothing once the page is gone).
    virtual void evaluateJSinWebView(const QString& script) = 0;
};
