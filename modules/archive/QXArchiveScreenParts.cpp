/*
 * Builds and updates the pieces the archive screens are made of: search bar, navigation items,
 * status and result rows, and the texts shown in them. A result row goes through dequeueRowCell,
 * fillRowCell and layoutRowCell in that order, because the layout measures the time text that
 * filling sets; the steps find the row's labels again by tag. Theme colours are looked up at each
 * call and not kept, so a changed theme shows after applyTheme or a refill. Closing and going back
 * reach the navigation buttons as callbacks, while closeArchive and goBack do the navigation
 * itself.
 */
#include "modules/archive/QXArchiveScreenParts.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/archive/QXArchiveTableViewCell.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXCategories/NSNumber+QXCategories.h"
#include "Framework/QXFramework/QXCategories/QXDateFormatter.h"
#include "Framework/QXFramework/QXCategories/UIButton+QXExtension.h"
#include "Framework/QXFramework/QXNavigationBar/QXPaddedLabel.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "shell/QXModuleController.h"
#include "shell/QXRootViewControllerModalViewDelegate.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

// Marks the line added under a navigation bar, so that it is added once.
constexpr int kBarBottomLineTag = 0x41524c;

// Without a theme manager the result is a default-made colour, so callers need no check of their
// own.
ui::Color themeColor(const QString& key)
{
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    return theme ? theme->colorNamed(key) : ui::Color();
}

} // namespace

ui::SearchBar* QXArchiveScreenParts::makeSearchBar(qreal width, std::weak_ptr<ui::SearchBarDelegate> delegate)
{
    auto* bar = new ui::SearchBar(QRectF(0, 0, width, kSearchBarHeight));
    bar->setPlaceholder(fnd::localizedString(QStringLiteral("Szukaj w archiwum")));
    bar->sizeToFit();
    bar->setTintColor(ui::Color::lightGrayColor());
    bar->setDelegate(std::move(delegate));
    // The bar's own background is made invisible so that the themed page colour shows instead.
    if (bar->backgroundView())
        bar->backgroundView()->setAlpha(0);
    // The bar has no superview yet, so only the bar itself is coloured here; searchBarHeader
    // colours the header.
    applyTheme(nullptr, bar);
    bar->setAutoresizingMask(ui::View::FlexibleWidth);
    // Set again because sizeToFit may have changed the size; searchBarHeader takes its height from
    // this frame.
    bar->setFrame(QRectF(0, 0, width, kSearchBarHeight));
    return bar;
}

ui::View* QXArchiveScreenParts::searchBarHeader(ui::SearchBar* bar, qreal width)
{
    // Without a bar the header still gets the standard search bar height.
    auto* header = new ui::View(QRectF(0, 0, width, bar ? bar->frame().height() : kSearchBarHeight));
    header->setBackgroundColor(themeColor(kQXThemeArchiveBackgroundColor));
    header->setAutoresizingMask(ui::View::FlexibleWidth);
    if (bar)
        header->addSubview(bar);
    return header;
}

void QXArchiveScreenParts::applyTheme(ui::TableView* table, ui::SearchBar* bar)
{
    const ui::Color page = themeColor(kQXThemeArchiveBackgroundColor);
    if (table)
        table->setBackgroundColor(page);
    if (!bar)
        return;
    bar->setBackgroundColor(page);
    // Whatever view holds the bar is recoloured with it, so the bar belongs in a header of its
    // own.
    if (ui::View* header = bar->superview())
        header->setBackgroundColor(page);
    if (const auto theme = QXAppDelegateServices::sharedThemeManager())
        theme->styleSearchField(*bar);
}

// Goes through the whole subtree, since a button may sit at any depth inside the view.
void QXArchiveScreenParts::enableButtonsOf(ui::View* view)
{
    if (!view)
        return;
    for (ui::View* sub : view->subviews()) {
        if (auto* button = dynamic_cast<ui::Button*>(sub))
            button->setEnabled(true);
        enableButtonsOf(sub);
    }
}

void QXArchiveScreenParts::endSearchEntry(ui::SearchBar* bar, ui::View* searchBoard)
{
    bar->resignFirstResponder();
    if (searchBoard)
        searchBoard->setHidden(true);
    // Has to follow resignFirstResponder: a search bar that loses focus may disable its cancel
    // button, which the user still needs to leave the search.
    enableButtonsOf(bar);
}

// Unlike endSearchEntry, this takes the cancel button away, so no buttons need enabling
// afterwards. The bar must not be null; the board may be.
void QXArchiveScreenParts::endCancelledSearch(ui::SearchBar* bar, ui::View* searchBoard)
{
    bar->setShowsCancelButtonAnimated(false, true);
    bar->resignFirstResponder();
    if (searchBoard)
        searchBoard->setHidden(true);
}

ui::TableViewCell* QXArchiveScreenParts::statusCell(ui::TableView* table, int tag, qreal height, const QString& text,
                                                    bool spinning)
{
    // 320 stands in for the width when there is no table.
    const qreal width = table ? table->bounds().width() : 320;
    auto* cell = new ui::TableViewCell(ui::TableViewCellStyle::Default, QString());
    cell->setFrame(QRectF(0, 0, width, height));
    cell->setTag(tag);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setUserInteractionEnabled(false);

    auto* spinner = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setTag(kStatusSpinnerTag);
    spinner->setHidesWhenStopped(true);
    // Measured even when nothing spins, because the spinner's height also sets the height of the
    // label and the group.
    const QSizeF spinnerSize = spinner->sizeThatFits(QSizeF());
    spinner->setFrame(QRectF(QPointF(0, 0), spinnerSize));
    if (spinning)
        spinner->startAnimating();

    auto* label = new ui::Label();
    label->setTag(kStatusLabelTag);
    label->setFont(ui::Font::boldSystemFontOfSize(12));
    label->setTextColor(themeColor(kQXThemeArchiveLoadingTextColor));
    label->setBackgroundColor(ui::Color::clearColor());
    label->setText(text);
    // Rounded up, so that a fractional width does not cut off the end of the text.
    const qreal textWidth = std::ceil(ui::sizeWithFont(text, label->font()).width());
    // With a spinner 20 wide the label starts at 28, leaving a gap of 8. Without spinning it
    // starts at 0, as the stopped spinner is hidden and needs no room.
    label->setFrame(QRectF(spinning ? spinnerSize.width() + 8 : 0, 0, textWidth, spinnerSize.height()));

    // The label's right edge is the width of the whole group. A label at 28 with a text 100 wide
    // gives 128, and in a cell 320 wide the group then starts at (320 - 128) / 2 = 96.
    const qreal groupWidth = label->frame().right();
    auto* group = new ui::View(QRectF(std::round((width - groupWidth) / 2), std::round((height - spinnerSize.height()) / 2),
                                      groupWidth, spinnerSize.height()));
    // Both side margins give way equally, which keeps the group centred when the cell's width
    // changes.
    group->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
    group->addSubview(spinner);
    group->addSubview(label);
    cell->addSubview(group);
    return cell;
}

ui::View* QXArchiveScreenParts::titleView(const QString& title)
{
    auto* label = new QXPaddedLabel(QRectF());
    label->setText(title);
    label->setTextColor(ui::Color::whiteColor());
    // The bundled UI font's bold face stands in where the title font is not installed.
    label->setFont(ui::Font::fontWithNameSize(QStringLiteral("SohoGothicPro-Bold"), 16));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setBackgroundColor(ui::Color::clearColor());
    label->setShadowColor(ui::Color::blackColor());
    label->setShadowOffset(QSizeF(0, 1));
    // Comes after the text and font are set, since both decide the size.
    label->sizeToFit();
    label->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
    return label;
}

void QXArchiveScreenParts::addBottomLine(ui::NavigationBar* bar)
{
    if (!bar || bar->viewWithTag(kBarBottomLineTag))
        return;
    const QRectF box = bar->bounds();
    // The last point of the bar's height: in a bar 44 high the line lies at y 43.
    auto* line = new ui::View(QRectF(0, box.height() - 1, box.width(), 1));
    line->setTag(kBarBottomLineTag);
    line->setBackgroundColor(ui::Color(QColor(0, 0, 0, int(0.3 * 255))));
    // The flexible top margin holds the line at the bottom edge when the bar's height changes, and
    // the flexible width keeps it across the whole bar.
    line->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    // Touches on the line go to the bar beneath it.
    line->setUserInteractionEnabled(false);
    bar->addSubview(line);
}

namespace {

// The controller the archive was presented as: its navigation, or the screen on its own.
ui::ViewController& presentedArchive(ui::ViewController& screen)
{
    if (ui::NavigationController* navigation = screen.navigationController())
        return *navigation;
    return screen;
}

} // namespace

// True when closeArchive has a way to act: through the delegate, or through the controller that
// presented the archive. The two methods must keep testing the same conditions, or a close button
// could appear that does nothing.
bool QXArchiveScreenParts::canCloseArchive(ui::ViewController& screen,
                                           const std::shared_ptr<QXRootViewControllerModalViewDelegate>& delegate)
{
    return delegate || presentedArchive(screen).presentingViewController();
}

void QXArchiveScreenParts::setCloseItem(ui::ViewController& screen,
                                        const std::shared_ptr<QXRootViewControllerModalViewDelegate>& delegate,
                                        const std::function<void()>& close)
{
    const auto item = screen.navigationItem();
    if (!canCloseArchive(screen, delegate)) {
        // Clears a close button set by an earlier call, so this can be called again when the way
        // of presenting has changed.
        item->setRightBarButtonItem(nullptr);
        return;
    }
    ui::Button* closeButton = qxBarButtonWithTitleAndCrook(fnd::localizedString(QStringLiteral("Zamknij")), 1);
    // The callback is copied into the button's action, so whatever it captures must stay valid for
    // as long as the button can be tapped.
    closeButton->addTargetActionForControlEvents(
        ui::Target(closeButton), [close](ui::Control*, ui::Event*) { close(); }, ui::ControlEvent::TouchUpInside);
    item->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(closeButton));
}

void QXArchiveScreenParts::setupNavigationItem(ui::ViewController& screen, const QString& title, bool backButton,
                                               const std::shared_ptr<QXRootViewControllerModalViewDelegate>& delegate,
                                               const std::function<void()>& close, const std::function<void()>& back)
{
    const auto item = screen.navigationItem();
    item->setTitleView(titleView(title));
    setCloseItem(screen, delegate, close);

    // The back button is left out only if a close button exists. When neither is wanted nor
    // possible, it is shown after all, so the screen keeps a visible way out.
    if (!backButton && canCloseArchive(screen, delegate)) {
        item->setLeftBarButtonItem(nullptr);
        // Clearing the left item alone would let the navigation bar show its standard back button.
        item->setHidesBackButton(true);
        return;
    }
    const ui::Image normal = ui::Image::imageNamed(QStringLiteral("back.png"));
    auto* button = new ui::Button(ui::ButtonType::Custom);
    button->setBackgroundImageForState(normal, ui::ControlStateFlag::Normal);
    button->setBackgroundImageForState(ui::Image::imageNamed(QStringLiteral("back_hover.png")),
                                       ui::ControlStateFlag::Highlighted);
    button->setFrame(QRectF(QPointF(0, 0), normal.size()));
    button->addTargetActionForControlEvents(
        ui::Target(button), [back](ui::Control*, ui::Event*) { back(); }, ui::ControlEvent::TouchUpInside);
    const QRectF frame = button->frame();
    // The bar centres the button; the line runs from the bar's top edge to its bottom edge.
    ui::NavigationController* navigation = screen.navigationController();
    // 44 stands in for the bar's height when the screen has no navigation controller.
    const qreal barHeight = navigation ? navigation->navigationBar()->frame().height() : 44;
    const qreal above = std::round((barHeight - frame.height()) / 2);
    // The line is placed in the button's coordinates, hence the negative y. With a bar 44 high and
    // a button 30 high, above is 7 and the line runs from -7 to 37, which is 7 beyond the button
    // at each end.
    auto* separator = new ui::View(QRectF(frame.width() + 4, -above, 1, barHeight));
    separator->setBackgroundColor(ui::Color(QColor(0, 0, 0, int(0.8 * 255))));
    button->addSubview(separator);
    item->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
}

// Text and pattern are simplified alike before comparing. The position returned counts in the
// simplified text, so it fits the original only as far as simplifying keeps the length.
std::optional<qsizetype> QXArchiveScreenParts::hitPosition(const QString& text, const QString& pattern)
{
    const QString simplePattern = QXArchiveAPI::simplifyText(pattern);
    // An empty pattern would be found at 0 in every text, so it counts as no hit.
    if (simplePattern.isEmpty())
        return std::nullopt;
    const qsizetype at = QXArchiveAPI::simplifyText(text).indexOf(simplePattern);
    if (at < 0)
        return std::nullopt;
    return at;
}

// Cuts the text so that the hit shows near the start of a narrow row, with up to one word before
// it. In "Ala ma kota", a hit at 8 leaves "Ala ma k" before it; the last two pieces and their
// space take 4 characters, so the sample starts at 4: "ma kota".
QString QXArchiveScreenParts::sampleOfText(const QString& text, const QString& pattern)
{
    const auto found = hitPosition(text, pattern);
    if (!found)
        return text;
    // A letter whose lower case is longer could move the hit past the end: cut at the end then.
    const qsizetype hit = std::min(*found, text.size());
    const QString before = text.left(hit);
    if (before.isEmpty())
        return text;
    // A space right before the hit makes the last piece empty, so the sample then starts with the
    // one whole word before the hit.
    const QStringList pieces = before.split(QLatin1Char(' '));
    qsizetype start = 0;
    // A single piece means no space before the hit; its size equals hit, so the sample starts at
    // 0.
    if (pieces.size() < 2)
        start = hit - pieces.last().size();
    else
        start = hit - (pieces.last().size() + pieces.at(pieces.size() - 2).size() + 1);
    return text.mid(std::max<qsizetype>(0, start));
}

std::optional<QString> QXArchiveScreenParts::firstMessageContent(const QJsonObject& element)
{
    // A missing value or one that is not an array becomes an empty array, which the next check
    // turns into none.
    const QJsonArray messages = element.value(QStringLiteral("messages")).toArray();
    if (messages.isEmpty())
        return std::nullopt;
    const QJsonValue content = messages.first().toObject().value(QStringLiteral("content"));
    // An empty text still counts as content; only a missing or non-text value gives none.
    if (!content.isString())
        return std::nullopt;
    return content.toString();
}

void QXArchiveScreenParts::sortNewestFirst(QVariantList& entries, const QString& key)
{
    // The sort is stable, so entries with equal times keep the order they came in.
    std::stable_sort(entries.begin(), entries.end(), [&key](const QVariant& a, const QVariant& b) {
        // An entry without a readable number counts as 0 and so lands behind those with positive
        // times.
        const auto time = [&key](const QVariant& entry) { return qxCheckedNumber<qint64>(entry.toMap().value(key)).value_or(0); };
        return time(a) > time(b);
    });
}

QXArchiveTableViewCell* QXArchiveScreenParts::dequeueRowCell(ui::TableView* table, const QString& identifier, int spinnerTag)
{
    // A reused cell still carries the texts, colours and frames of its earlier row, so it has to
    // be filled and laid out again before it is shown.
    if (auto* reused = dynamic_cast<QXArchiveTableViewCell*>(table->dequeueReusableCellWithIdentifier(identifier)))
        return reused;
    auto* cell = new QXArchiveTableViewCell(ui::TableViewCellStyle::Default, identifier);
    const qreal width = table->bounds().width();
    const qreal height = table->rowHeight();
    // Set before the subviews are added, because their autoresizing works from the size the cell
    // has at that point.
    cell->setFrame(QRectF(0, 0, width, height));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    ui::View* content = cell->contentView();

    auto* title = new ui::Label(QRectF(10, 0, 170, height));
    title->setTag(kRowTitleTag);
    title->setFont(ui::Font::boldSystemFontOfSize(14));
    title->setBackgroundColor(ui::Color::clearColor());
    title->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    content->addSubview(title);

    // Spans the row up to 10 from the right edge and overlaps the title; layoutRowCell later
    // narrows the title by the width of the time text.
    auto* time = new ui::Label(QRectF(0, 0, width - 10, height));
    time->setTag(kRowTimeTag);
    time->setFont(ui::Font::systemFontOfSize(11));
    time->setTextAlignment(ui::TextAlignment::Right);
    time->setBackgroundColor(ui::Color::clearColor());
    time->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleHeight);
    content->addSubview(time);

    // Has the row's full height but starts 8 lower, so its vertically centred text sits 8 below
    // the row's middle.
    auto* sample = new ui::Label(QRectF(10, 8, width - 20, height));
    sample->setTag(kRowSampleTag);
    sample->setFont(ui::Font::systemFontOfSize(11));
    sample->setTextColor(ui::Color::lightGrayColor());
    sample->setHighlightedTextColor(ui::Color::whiteColor());
    sample->setBackgroundColor(ui::Color::clearColor());
    sample->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    content->addSubview(sample);

    auto* spinner = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
    // layoutRowCell must be given the same tag, or it finds no spinner and leaves the row's frames
    // alone.
    spinner->setTag(spinnerTag);
    spinner->setHidesWhenStopped(true);
    spinner->setFrame(QRectF(QPointF(10, 12), spinner->sizeThatFits(QSizeF())));
    content->addSubview(spinner);

    // A plain view of its own, so that fillRowCell can give the selection the theme's colour.
    auto* selected = new ui::View(cell->bounds());
    cell->setSelectedBackgroundView(selected);
    return cell;
}

// Sets the theme colours along with the texts, so a reused cell also follows a changed theme. Call
// it before layoutRowCell, which measures the time text set here.
void QXArchiveScreenParts::fillRowCell(QXArchiveTableViewCell* cell, const QString& title, const QString& time,
                                       const QString& sample, bool drawTopLine)
{
    if (auto* label = dynamic_cast<ui::Label*>(cell->contentView()->viewWithTag(kRowTitleTag))) {
        label->setText(title);
        label->setTextColor(themeColor(kQXThemeArchiveCellLabelColor));
        label->setHighlightedTextColor(themeColor(kQXThemeArchiveCellLabelHighlightedColor));
    }
    if (auto* label = dynamic_cast<ui::Label*>(cell->contentView()->viewWithTag(kRowTimeTag))) {
        label->setText(time);
        label->setTextColor(themeColor(kQXThemeArchiveCellTimestampColor));
        label->setHighlightedTextColor(themeColor(kQXThemeArchiveCellTimestampHighlightedColor));
    }
    if (auto* label = dynamic_cast<ui::Label*>(cell->contentView()->viewWithTag(kRowSampleTag)))
        label->setText(sample);
    if (ui::View* selected = cell->selectedBackgroundView())
        selected->setBackgroundColor(themeColor(kQXThemeArchiveCellBackgroundHighlightedColor));
    cell->setDrawTopLine(drawTopLine);
}

// Fits a filled row to its present state: normal, searching or deleting. Both branches reset what
// the other sets, because the same cell may next serve a row in another state.
void QXArchiveScreenParts::layoutRowCell(ui::TableViewCell* cell, int spinnerTag, const RowLayout& layout)
{
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    ui::View* content = cell->contentView();
    auto* title = dynamic_cast<ui::Label*>(content->viewWithTag(kRowTitleTag));
    auto* time = dynamic_cast<ui::Label*>(content->viewWithTag(kRowTimeTag));
    auto* sample = content->viewWithTag(kRowSampleTag);
    auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(content->viewWithTag(spinnerTag));
    // All four parts are needed; if one is missing, only the selection style has been changed.
    if (!title || !time || !sample || !spinner)
        return;
    const qreal c = content->bounds().width();
    const qreal h = cell->frame().height();
    // While searching, title and time lose 18 in height, which lifts their centred text by 9 to
    // make room for the sample. In a row 44 high the title's middle is at 13 and the sample's at
    // 30.
    const qreal d = layout.searching ? -18 : 0;
    const qreal timeWidth = ui::sizeWithFont(time->text(), time->font()).width();
    qreal x = 10;
    qreal loss = 0;
    if (layout.deleting) {
        spinner->startAnimating();
        // The row's texts move right to clear the spinner. With deletionX 20, a width loss of 15
        // and a spinner 20 wide, x becomes 40 and the texts get 35 narrower.
        x = layout.deletionX + spinner->frame().width();
        loss = layout.deletionWidthLoss + spinner->frame().width();
    } else {
        spinner->stopAnimating();
    }
    // A row being deleted takes no touches; a reused cell gets them back here.
    cell->setUserInteractionEnabled(!layout.deleting);
    // The title gives up the time's width plus 30. With a content width of 300 and a time text 40
    // wide it gets 230, less the loss while deleting.
    title->setFrame(QRectF(x, 0, c - timeWidth - 30 - loss, h + d));
    sample->setFrame(QRectF(x, 8, c - 30 - loss, h));
    // Only the height changes; position and width stay as autoresizing left them, so the time
    // keeps its right edge.
    const QRectF place = time->frame();
    time->setFrame(QRectF(place.x(), place.y(), place.width(), h + d));
    cell->setNeedsDisplay();
}

// The caller owns calendar and formatter. They are made at the first call and used again
// afterwards, so passing the same two for each row avoids making them anew. The time is in
// seconds, not milliseconds.
QString QXArchiveScreenParts::timeText(qint64 secondsSince1970, std::optional<QCalendar>& calendar,
                                       std::optional<QLocale>& formatter)
{
    if (!calendar)
        calendar = QCalendar();
    if (!formatter)
        formatter = QXDateFormatter::dateFormatter();
    return QXDateFormatter::formattedTimeIntervalFromDateWithCalendarAndDateFormatter(
        QDateTime::fromSecsSinceEpoch(secondsSince1970), calendar, formatter);
}

void QXArchiveScreenParts::closeArchive(ui::ViewController& screen,
                                        const std::shared_ptr<QXRootViewControllerModalViewDelegate>& delegate)
{
    // The delegate goes first and is handed the screen itself; the presenting controller is asked
    // only without one. With neither, nothing happens.
    if (delegate) {
        delegate->dismissModalViewControllerAnimated(&screen, true);
        return;
    }
    // Asked of the navigation controller where there is one, since that, not the screen inside it,
    // was presented.
    if (ui::ViewController* presenter = presentedArchive(screen).presentingViewController())
        presenter->dismissModalViewControllerAnimated(true);
}

void QXArchiveScreenParts::goBack(ui::ViewController& screen)
{
    ui::NavigationController* navigation = screen.navigationController();
    // A module controller has its own way back, which takes precedence over a plain pop. Without a
    // navigation controller the cast gives null as well, and nothing happens.
    if (auto* module = dynamic_cast<QXModuleController*>(navigation))
        module->back();
    else if (navigation)
        navigation->popViewControllerAnimated(true);
}
