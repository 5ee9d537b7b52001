#pragma once

#include "platform/ui/Image.h"

#include <QStringList>
#include <QUrl>

namespace ui {

// The general pasteboard, shared with the desktop's clipboard.
class Pasteboard {
public:
    static Pasteboard& generalPasteboard();

    QString string() const;
    void setString(const QString& string);
    QStringList strings() const;
    void setStrings(const QStringList& strings);
    Image image() const;
    void setImage(const Image& image);
    QUrl URL() const;
    void setURL(const QUrl& url);
    // Counts the changes made through this pasteboard.
    qint64 changeCount() const { return changeCount_; }

private:
    Pasteboard() = default;
    qint64 changeCount_ = 0;
};

} // namespace ui
