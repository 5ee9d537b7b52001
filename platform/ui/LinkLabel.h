#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/Range.h"

#include <QList>
#include <QRegularExpression>
#include <QUrl>

#include <functional>

namespace ui {

// A label that finds the web addresses in its text, draws them in the link colour, underlined,
// and reports a tap on one (the address, with "http://" before one written without a scheme).
// The text wraps by words; addresses are found case-insensitively.
class LinkLabel : public Label {
public:
    explicit LinkLabel(const QRectF& frame = QRectF());

    // The address pattern: a start (a scheme "http", "https", "mailto", "file" or "qx" with ":/"
    // or U+FFFC and "/", "www" with up to three digits and a dot, or a host-like name with a
    // two-to-four-letter ending and "/"), runs without blanks, brackets or angle brackets (or
    // groups in brackets, two deep), and an end that is no blank or closing punctuation.
    static const QRegularExpression& addressPattern();
    // The addresses of a text, in order.
    static QList<Range> linkRangesInText(const QString& text);
    // What a tap on an address opens.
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

private:
    QList<Range> linkRanges_;
    Color linkColor_ = Color::blueColor();
    std::function<void(const QUrl&)> linkTapped_;
};

} // namespace ui
