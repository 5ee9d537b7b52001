#pragma once

#include <QString>
#include <QUrl>

#include <memory>

// The small object through which any part of the application asks for a module to be shown
// without knowing the module's classes: it builds the module's URLs and opens them. A module
// that others open has a subclass adding the URLs of its own screens; the subclass declares
//     static inline const QString kClassName = QStringLiteral("QXChatsCaller");
//     static std::shared_ptr<QXChatsCaller> caller() { return callerOfClass<QXChatsCaller>(); }
// and its scheme is read off that name. Main thread only. Nothing is cached: make one, open
// once, drop it.
class QXCaller {
public:
    static inline const QString kClassName = QStringLiteral("QXCaller");

    // initWithScheme:
    explicit QXCaller(QString scheme);
    virtual ~QXCaller();

    // A new caller of class C for the scheme: never null, whatever the scheme.
    template <class C = QXCaller>
    static std::shared_ptr<C> callerWithScheme(const QString& scheme)
    {
        return std::make_shared<C>(scheme);
    }
    // The caller of class C with the scheme read off C::kClassName ("QXLifeCaller" →
    // "qx-life"); null when the name gives none (the base class itself).
    template <class C>
    static std::shared_ptr<C> callerOfClass()
    {
        const QString derived = schemeForCallerClassName(C::kClassName);
        if (derived.isEmpty())
            return nullptr;
        return C::template callerWithScheme<C>(derived);
    }
    // The base class has no scheme of its own: always null.
    static std::shared_ptr<QXCaller> caller() { return callerOfClass<QXCaller>(); }
    static QString schemeForCallerClassName(const QString& className);

    const QString& scheme() const { return scheme_; }

    // "<scheme>:/"
    virtual QUrl baseURL() const;
    // "<scheme>:/index"
    virtual QUrl indexURL() const;
    // "<scheme>:/show"
    virtual QUrl showURL() const;
    // "<scheme>:" — no path: the module restores its saved state, else opens its index.
    virtual QUrl restoreURL() const;
    void index();
    void show();
    void restore();

    // A URL of a registered module scheme goes to the application delegate (animated while the
    // application is active); any other goes to the system, which opens only the schemes it
    // allows. True when somebody took the URL.
    virtual bool openURL(const QUrl& url);

private:
    QString scheme_;
};
