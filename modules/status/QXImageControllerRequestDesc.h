#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

#include <mutex>
#include <optional>

// The description of one picture the image controller serves: its low- and optional
// high-resolution addresses and extra request header fields. Equal keys are the same picture.
class QXImageControllerRequestDesc {
public:
    // initWithURL: (a description without a low-resolution URL is never made: callers check
    // the URL with isUsableURL first).
    explicit QXImageControllerRequestDesc(QUrl lowResURL, QUrl hiResURL = QUrl());
    // initWithRequestDesc:
    QXImageControllerRequestDesc(const QXImageControllerRequestDesc& other) = default;
    virtual ~QXImageControllerRequestDesc() = default;

    static bool isUsableURL(const QUrl& url) { return url.isValid() && !url.isEmpty(); }

    const QUrl& lowResURL() const { return lowResURL_; }
    const QUrl& hiResURL() const { return hiResURL_; }
    // Extra request header fields; asking for them makes them exist (and so part of the key).
    QMap<QString, QString>& HTTPFields();
    bool hasHTTPFields() const { return HTTPFields_.has_value(); }
    bool memCached() const { return memCached_; }
    void setMemCached(bool memCached) { memCached_ = memCached; }

    // The hi-res URL on a double-resolution screen when there is one, else the low-res URL.
    QUrl URL() const;
    // "@2x" when URL() is the hi-res one, else "".
    QString modifier() const;
    QString key() const;

    // "images_2.0" in the Library folder, made when missing (an older "images" cache is
    // removed on the way).
    static QString cachesDirectoryPath();
    // <cache folder>/<MD5 of the key><modifier>.png; the MD5 of each key is worked out once.
    QString cachesPathWithModifier(const QString& modifier) const;
    QString cachesPath() const { return cachesPathWithModifier(QString()); }
    QString cachesPathWithModifier() const { return cachesPathWithModifier(modifier()); }

    // The one lock over the path memo and the image controller's memory cache, which the
    // synchronous fetch reaches from worker threads.
    static std::recursive_mutex& cacheLock();

private:
    QUrl lowResURL_;
    QUrl hiResURL_;
    std::optional<QMap<QString, QString>> HTTPFields_;
    mutable QString key_; // worked out on first use; null while not known
    bool memCached_ = true;
};
