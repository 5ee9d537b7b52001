/*
 * Writes a view and all its descendants as text, one line per view, with two spaces of indent per
 * level. Each line holds the class name, frame, hidden flag and alpha, then the words or image
 * names that kind of view shows. Layout runs first, so the frames in the outline are current.
 */
#include "platform/ui/TestDriver.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include <cmath>

namespace ui {

namespace {

// Up to two decimals, no trailing zeros, and never "-0": outlines must not change with the
// rounding noise of layout arithmetic.
QString number(qreal value)
{
    // 12.504 becomes "12.50" and then "12.5"; -0.001 rounds to negative zero, which equals 0 and
    // is written as "0". The two fixed decimals guarantee a point, so 100 loses only the zeros
    // after it.
    const qreal rounded = std::round(value * 100) / 100;
    QString text = QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

// Secure text is replaced by a marker without quotes, so it cannot be confused with a real text of
// the same letters, which would be quoted. The marker also appears for an empty text, so the
// outline does not tell whether something was typed.
void appendText(QString& line, const char* field, const QString& text, bool secure = false)
{
    line += u' ';
    line += QLatin1String(field);
    line += u'=';
    line += secure ? QStringLiteral("(secure)") : quoted(text);
}

void appendImage(QString& line, const char* field, const Image& image)
{
    if (image)
        appendText(line, field, image.name());
}

// What the view shows in words or pictures, for the kinds of views that have some.
void appendContent(QString& line, const View* view)
{
    // The first cast that succeeds decides, so a type derived from another one in this chain would
    // have to be tested before it. Main texts are written even when empty, while empty titles and
    // placeholders are left out.
    if (auto label = dynamic_cast<const Label*>(view)) {
        appendText(line, "text", label->text());
    } else if (auto button = dynamic_cast<const Button*>(view)) {
        if (!button->currentTitle().isEmpty())
            appendText(line, "title", button->currentTitle());
        appendImage(line, "image", button->currentImage());
        appendImage(line, "background", button->currentBackgroundImage());
    } else if (auto imageView = dynamic_cast<const ImageView*>(view)) {
        appendImage(line, "image", imageView->image());
    } else if (auto field = dynamic_cast<const TextField*>(view)) {
        appendText(line, "text", field->text(), field->isSecureTextEntry());
        if (!field->placeholder().isEmpty())
            appendText(line, "placeholder", field->placeholder());
    } else if (auto textView = dynamic_cast<const TextView*>(view)) {
        appendText(line, "text", textView->text(), textView->isSecureTextEntry());
    } else if (auto searchBar = dynamic_cast<const SearchBar*>(view)) {
        appendText(line, "text", searchBar->text(), searchBar->isSecureTextEntry());
        if (!searchBar->placeholder().isEmpty())
            appendText(line, "placeholder", searchBar->placeholder());
    }
}

void dump(QString& out, const View* view, int depth)
{
    QString line(depth * 2, u' ');
    const QRectF f = view->frame();
    line += view->className();
    line += QStringLiteral(" frame=(%1, %2, %3, %4)").arg(number(f.x()), number(f.y()), number(f.width()),
                                                           number(f.height()));
    line += view->isHidden() ? QStringLiteral(" hidden=true") : QStringLiteral(" hidden=false");
    line += QStringLiteral(" alpha=") + number(view->alpha());
    appendContent(line, view);
    out += line;
    out += u'\n';
    // Children follow their parent's finished line in the order of subviews(). Hidden views are
    // listed with their whole subtree too.
    for (const View* child : view->subviews())
        dump(out, child, depth + 1);
}

} // namespace

QString TestDriver::dumpViewTree(View* root)
{
    if (!root)
        return QString();
    layout();
    // The root is also laid out by itself, since it need not belong to a window that layout()
    // reaches.
    root->layoutIfNeeded();
    QString out;
    dump(out, root, 0);
    return out;
}

} // namespace ui
