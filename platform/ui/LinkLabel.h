#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/Range.h"

#include <QList>
#include <QUrl>

#include <functional>

namespace ui {

// A label that finds the web addresses in its text, draws them in the link colour, underlined,
// and reports a tap on one (the address, with "http://" before one written without a scheme).
// The text wraps by words; addresses are found case-insensitively.
class LinkLabel : public Label {
public:
    explicit LinkLabel(const QRectF& frame = QRectF());

    // The addresses of a text, in order (as AddressScanner finds them).
    static QList<Range> linkRangesInText(const QString& text);
    // What a tap on an address opens: the address itself, with "http://" before one that does
    // not begin with its scheme ("www.x.pl:3000/a" is a host and port, not a scheme).
    static QUrl urlForAddress(const QString& address);

    const QList<Range>& linkRanges() const { return linkRanges_; }
    Color linkColor() const { return linkColor_; }
    void setLinkColor(const Color& color);
    void setLinkTapped(std::function<void(const QUrl&)> handler) { linkTapped_ = std::move(handler); }

    // The address under a point of the label, if any.
    std::optional<Range> linkRangeAtPoint(const QPointF& point) const;

    void setTextAndFindLinks(const QString& text);
    void drawTextInRect(const QRectF& rect) override;
    void touchesEndedWithEvent(const TouchSet& touches, Event* event) override;
    QString className() const override { return QStringLiteral("UILinkLabel"); }
    // The text with its links is what a press on it acts on.
    QString shownItem() const override { return QStringLiteral("link:") + text(); }

private:
    QList<Range> linkRanges_;
    Color linkColor_ = Color::blueColor();
    std::function<void(const QUrl&)> linkTapped_;
};

} // namespace ui
