/*
 * Joins the engine's page to the interface the UI works with: calls go down to QWebEnginePage,
 * while load changes, navigation requests and the first drawn frame come back through the page's
 * client. After detach that client hears nothing more and navigations are refused, but certificate
 * errors still go to the engine client given at construction.
 */
#pragma once

#include "platform/ui/WebEnginePage.h"

#include <QWebEnginePage>

namespace ui {
class WebEngineClient;
}

namespace webengine {

// The engine's page, asking its client about every navigation.
class EnginePage : public QWebEnginePage, public ui::WebEnginePage {
public:
    EnginePage(QWebEngineProfile* profile, ui::WebEnginePageClient* client, ui::WebEngineClient* engineClient);

    void detach() override;
    void load(const QUrl& url, bool post, const QList<std::pair<QByteArray, QByteArray>>& headers,
              const QByteArray& body) override;
    // Qualified, because a plain url() would call itself.
    QUrl url() const override { return QWebEnginePage::url(); }
    void stop() override;
    bool canGoBack() const override;
    void goBack() override;
    void runJavaScript(const QString& script, std::function<void(const QVariant& result)> done) override;
    QWidget* makeNativeView(QWidget* parent) override;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    // The first-frame script's message is taken as a signal and kept from the base class.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    // Not owned: detach must come before the client is destroyed.
    ui::WebEnginePageClient* client_;
};

} // namespace webengine
