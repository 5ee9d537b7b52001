/*
 * Reads and writes text, images and URLs straight through the desktop clipboard, keeping no copy
 * of its own. generalPasteboard hands out one shared object, and its setters raise the change
 * count, so changes made by other programs are not counted.
 */
#include "platform/ui/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ui {

Pasteboard& Pasteboard::generalPasteboard()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

QString Pasteboard::string() const
{
    return QGuiApplication::clipboard()->text();
}

void Pasteboard::setString(const QString& string)
{
    QGuiApplication::clipboard()->setText(string);
    ++changeCount_;
}

QStringList Pasteboard::strings() const
{
    const QString text = string();
    return text.isEmpty() ? QStringList() : QStringList{text};
}

void Pasteboard::setStrings(const QStringList& strings)
{
    // The desktop clipboard holds one text: the strings go one a line.
    setString(strings.join(QLatin1Char('\n')));
}

Image Pasteboard::image() const
{
    const QImage bitmap = QGuiApplication::clipboard()->image();
    return bitmap.isNull() ? Image() : Image(bitmap);
}

void Pasteboard::setImage(const Image& image)
{
    QGuiApplication::clipboard()->setImage(image.qImage());
    ++changeCount_;
}

QUrl Pasteboard::URL() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasUrls() && !data->urls().isEmpty())
        return data->urls().first();
    // Plain text such as "hello" parses as a valid relative URL, so a scheme is required before
    // text counts as a URL.
    const QUrl url(string(), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : QUrl();
}

void Pasteboard::setURL(const QUrl& url)
{
    auto* data = new QMimeData();
    data->setUrls({url});
    data->setText(url.toString());
    // The clipboard takes ownership of data, so it must not be deleted or used here afterwards.
    QGuiApplication::clipboard()->setMimeData(data);
    ++changeCount_;
}

} // namespace ui
