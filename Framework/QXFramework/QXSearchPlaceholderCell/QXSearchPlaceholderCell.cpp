/*
 * Draws a one-line status row itself rather than through labels, with the spinner as its only
 * added subview. setState chooses the text and runs or stops the spinner, and setText replaces the
 * text alone. Both, like a theme change, just mark the cell for redrawing, and drawContentRect
 * then paints from text_ and the current theme.
 */
#include "Framework/QXFramework/QXSearchPlaceholderCell/QXSearchPlaceholderCell.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StringDrawing.h"

#include <QPointer>

QXSearchPlaceholderCell::QXSearchPlaceholderCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : QXTableViewCell(style, reuseIdentifier)
{
    activityIndicator_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
    const QPointF initial = activityIndicator_->center();
    // Moves the spinner 10 points right of its initial centre and to mid-height; the flexible
    // margins keep it there vertically when the cell's height changes.
    activityIndicator_->setCenter(QPointF(initial.x() + 10, bounds().center().y()));
    activityIndicator_->setAutoresizingMask(ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    activityIndicator_->setHidesWhenStopped(true);
    addSubview(activityIndicator_);
    setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    setContentScaleFactor(ui::Screen::mainScreen().scale());
    QPointer<QXSearchPlaceholderCell> self(this);
    themeObserver_.observe(themeManager(), [self] {
        if (self)
            self->updateTheme();
    });
}

QXSearchPlaceholderCell::~QXSearchPlaceholderCell() = default;

std::shared_ptr<QXThemeManager> QXSearchPlaceholderCell::themeManager() const
{
    return QXAppDelegateServices::sharedThemeManager();
}

void QXSearchPlaceholderCell::updateTheme()
{
    // Colours are looked up by name at each drawing, so a redraw is enough to pick up a new theme.
    setNeedsDisplay();
}

void QXSearchPlaceholderCell::setState(int state)
{
    state_ = state;
    switch (state) {
    case Searching:
        activityIndicator_->startAnimating();
        text_ = QStringLiteral("Wyszukiwanie...");
        break;
    case MoreResults:
        activityIndicator_->stopAnimating();
        text_ = QStringLiteral("Więcej wyników...");
        break;
    case NoResults:
        activityIndicator_->stopAnimating();
        text_ = QStringLiteral("Brak wyników");
        break;
    case Empty:
        activityIndicator_->stopAnimating();
        text_.clear();
        break;
    // An unknown value is still stored and returned by state(), while the text and spinner keep
    // what the previous state gave them.
    default:
        break;
    }
    setNeedsDisplay();
}

void QXSearchPlaceholderCell::setText(const QString& text)
{
    // Leaves state_ and the spinner alone; the next setState with a known value overwrites this
    // text.
    text_ = text;
    setNeedsDisplay();
}

bool QXSearchPlaceholderCell::isActive() const
{
    // Asks the spinner, not state_: a new cell already has state Searching, but its constructor
    // does not start the spinner.
    return activityIndicator_->isAnimating();
}

void QXSearchPlaceholderCell::drawContentRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    const std::shared_ptr<QXThemeManager> manager = themeManager();
    if (!painter || !manager)
        return;
    painter->save();
    painter->fillRect(rect, manager->colorNamed(kQXThemeContactCellBackgroundColor).brush());
    // The pen is as wide as the scale factor, 2 at scale 2, and is centred on the edge it draws.
    const qreal lineWidth = contentScaleFactor();
    QPen top(manager->colorNamed(kQXThemeContactCellTopLineColor).brush(), lineWidth);
    painter->setPen(top);
    painter->drawLine(QPointF(0, 0), QPointF(rect.right(), 0));
    QPen bottom(manager->colorNamed(kQXThemeContactCellBottomLineColor).brush(), lineWidth);
    painter->setPen(bottom);
    painter->drawLine(QPointF(0, rect.bottom()), QPointF(rect.right(), rect.bottom()));
    const ui::Font font = ui::Font::boldSystemFontOfSize(16);
    const QSizeF size = ui::sizeWithFont(text_, font);
    // Sets the fill colour the text is drawn with, so it must come before the drawing call.
    manager->colorNamed(kQXThemeContactCellShowNameColor).setFill();
    // Centred by height: text 20 high in a 44-high cell starts at y 12.
    ui::drawAtPointWithFont(text_, QPointF(10, (bounds().height() - size.height()) / 2), font);
    painter->restore();
}
