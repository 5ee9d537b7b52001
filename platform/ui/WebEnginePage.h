#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <utility>

class QWidget;

namespace ui {

// Why the engine is about to load a page; Typed is a load asked for in code.
enum class WebEngineNavigation { Typed, LinkClicked, FormSubmitted, BackForward, Reload, Other };

// A change of a page's load as the engine reports it; the error fields only for a failed or
// stopped load, the code in the engine's own numbering of its domain.
struct WebEngineLoading {
    enum class Status { Started, Succeeded, Stopped, Failed };
    enum class ErrorDomain { None, Internal, Connection, Certificate, Http, Dns, Other };
    Status status = Status::Started;
    QUrl url;
    ErrorDomain errorDomain = ErrorDomain::None;
    int errorCode = 0;
    QString errorString;
};

// The owner of an engine page: asked about every navigation and told of every load, and of
// each document's first frame once the page has drawn it.
class WebEnginePageClient {
public:
    virtual ~WebEnginePageClient() = default;
    virtual bool pageShouldNavigate(const QUrl& url, WebEngineNavigation type, bool isMainFrame) = 0;
    virtual void pageLoadingChanged(const WebEngineLoading& loading) = 0;
    virtual void pageDrewFirstFrame() = 0;
};

// One page of the loaded web engine. Its types are Qt's own, so that the engine's library is
// mapped only by the process that shows a page, at the first one. Main thread only.
class WebEnginePage {
public:
    virtual ~WebEnginePage() = default;
    // The client hears nothing more, even while the page goes.
    virtual void detach() = 0;
    virtual void load(const QUrl& url, bool post, const QList<std::pair<QByteArray, QByteArray>>& headers,
                      const QByteArray& body) = 0;
    virtual QUrl url() const = 0;
    virtual void stop() = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    // `done` gets the result on the main thread, later.
    virtual void runJavaScript(const QString& script, std::function<void(const QVariant& result)> done) = 0;
    // A new native window showing this page, frameless, kept over `parent`'s window; `parent`
    // owns it.
    virtual QWidget* makeNativeView(QWidget* parent) = 0;
};

} // namespace ui
