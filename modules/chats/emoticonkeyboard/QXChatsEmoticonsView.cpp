/*
 * Shows the emoticons as a paged grid with page dots, beside a column of space, backspace and send
 * keys. The constructor creates one image view per code, and background jobs then fill in the
 * pictures by index. An index means the same emoticon in codes_, in emoticonViews_ and in the
 * loaded pictures, so the three must keep one order. Frames are not final at construction:
 * reloadEmoticons has to run after each change of size to place keys, cells and dots. Scrolling
 * moves the highlighted dot and decides which pictures animate. Taps and keys go to a weakly held
 * delegate, which does the editing.
 */
#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsView.h"

#include "modules/chats/emoticonkeyboard/QXChatsEmoticonsViewButton.h"
#include "modules/chats/emoticonkeyboard/QXEmoticonsGradient.h"
#include "modules/chats/page/QXChatsActiveChatPageControl.h"
#include "modules/emoticons/QXEmoticonsLabelDataSource.h"

#include "accounts/QXPreferences.h"
#include "accounts/settings/ToskSettingsChrome.h"
#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <atomic>
#include <cmath>

// Shared with the loading jobs: they give up once the keyboard is gone, and their results only
// reach a keyboard that is still there (both checked on the main thread or atomically).
struct QXChatsEmoticonsView::Loading {
    // Atomic because the jobs read it off the main thread. A job already past the check still
    // finishes, and its result is then dropped where the view pointer is tested.
    std::atomic<bool> cancelled{false};
    QXChatsEmoticonsView* view = nullptr; // main thread only
};

namespace {

// The value of the emoticons preference at which startEmoticonsAnimation runs; any other leaves
// the pictures still.
constexpr int kAnimatedEmoticons = 2;

// Each colour is a red, green, blue triple from 0 to 255, as rgb() reads it.
struct EmoticonKeyLook {
    const char* normalImage;
    const char* highlightedImage;
    int topGradient[3];
    int bottomGradient[3];
    int topLine[3];
    int leftLine[3];
};

// Backspace and send, coloured keys in both themes; the space key is a plain key of the theme.
constexpr EmoticonKeyLook kColouredKeyLooks[2] = {
    {"e_backspace_inactive.png", "e_backspace_active.png", {128, 136, 147}, {79, 89, 101}, {169, 175, 183}, {179, 185, 192}},
    {"e_send.png", "e_send_inactive.png", {64, 133, 245}, {26, 79, 221}, {107, 172, 249}, {104, 172, 249}},
};

ui::Color rgb(const int (&c)[3])
{
    return ui::Color::rgb255(c[0], c[1], c[2]);
}

ui::Color pageDotColor()
{
    return toskSettingsThemeColor(kQXThemeEmoticonsKeyboardPageDotColor, ui::Color::lightGrayColor());
}

ui::Color currentPageDotColor()
{
    return toskSettingsThemeColor(kQXThemeEmoticonsKeyboardCurrentPageDotColor, ui::Color::blackColor());
}

ui::View* emoticonsLine(const QRectF& frame, ui::View::Autoresizing mask)
{
    auto* line = new ui::View(frame);
    line->setAutoresizingMask(mask);
    return line;
}

} // namespace

QXChatsEmoticonsView::QXChatsEmoticonsView(const QRectF& frame, std::shared_ptr<QXEmoticonsLabelDataSource> table)
    : ui::View(frame),
      table_(table ? std::move(table) : QXEmoticonsLabelDataSource::sharedEmoticonsLabelDataSource()),
      asScrollDelegate_(static_cast<ui::ScrollViewDelegate*>(this), [](ui::ScrollViewDelegate*) {}),
      loading_(std::make_shared<Loading>())
{
    loading_->view = this;
    // The background is a gradient drawn to size, so a change of bounds must redraw it rather than
    // stretch the old picture.
    setContentMode(ui::ContentMode::Redraw);

    scrollView_ = new ui::ScrollView(frameForEmoticonsView());
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setScrollsToTop(false);
    scrollView_->setBackgroundColor(ui::Color::clearColor());
    scrollView_->setOpaque(false);
    // This shared pointer to the view itself has a deleter that does nothing, so the scroll view
    // can hold its delegate without ever owning or deleting it.
    scrollView_->setDelegate(asScrollDelegate_);
    addSubview(scrollView_);

    pageControl_ = new QXChatsActiveChatPageControl(frameForPageControl());
    pageControl_->addTargetActionForControlEvents(
        ui::Target(this), [this](ui::Control* sender, ui::Event* event) { handlePageControlTouchUp(sender, event); },
        ui::ControlEvent::TouchUpInside);
    addSubview(pageControl_);

    const QRectF b = bounds();
    // The flexible left margin keeps this line at the left edge of the key column when the width
    // changes.
    rightLine_ = emoticonsLine(QRectF(b.width() - kButtonsWidth, 0, 1, b.height()), FlexibleLeftMargin | FlexibleHeight);
    topLine_ = emoticonsLine(QRectF(0, 0, b.width(), 1), FlexibleWidth);
    // Sits directly below topLine_; together they fill the two points that the grid and the keys
    // leave free at the top.
    bottomLine_ = emoticonsLine(QRectF(0, 1, b.width(), 1), FlexibleWidth);
    addSubview(rightLine_);
    addSubview(topLine_);
    addSubview(bottomLine_);

    makeButtons();
    // Needs the three lines and the keys to exist, since it colours them through their pointers.
    updateTheme();

    codes_ = table_->sortedEmoticons();
    const QSizeF maxSize = table_->emoticonMaxSize();
    maxWidth_ = maxSize.width();
    maxHeight_ = maxSize.height();
    for (qsizetype i = 0; i < codes_.size(); ++i) {
        // A view is made for each code at once, still without a picture, so layout and taps work
        // before loading ends.
        auto* view = new ui::ImageView();
        view->setContentMode(ui::ContentMode::Center);
        view->setUserInteractionEnabled(true);
        view->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
            ui::Target(this), [this](ui::GestureRecognizer* recognizer) { emoticonButtonPressed(recognizer); }));
        scrollView_->addSubview(view);
        emoticonViews_.push_back(view);
    }
    queueLoading();
}

QXChatsEmoticonsView::~QXChatsEmoticonsView()
{
    // The flag stops jobs that have not started loading; the null pointer stops results already on
    // their way to the main thread.
    loading_->cancelled = true;
    loading_->view = nullptr;
    // The grid goes with the base class; it must not call back into a half-destroyed keyboard.
    scrollView_->setDelegate({});
}

// The index fixes each key's role and its place from the top: 0 is space, 1 backspace, 2 send. The
// coloured looks cover only the last two, hence the i - 1 when reading them.
void QXChatsEmoticonsView::makeButtons()
{
    for (int i = 0; i < 3; ++i) {
        auto* button = new QXChatsEmoticonsViewButton(frameForButtonAtIndex(i));
        // The space key's glyph is the theme's (updateTheme).
        if (i > 0) {
            const EmoticonKeyLook& look = kColouredKeyLooks[i - 1];
            button->setImageForState(ui::Image::imageNamed(QString::fromLatin1(look.normalImage)), ui::ControlStateFlag::Normal);
            button->setImageForState(ui::Image::imageNamed(QString::fromLatin1(look.highlightedImage)),
                                     ui::ControlStateFlag::Highlighted);
        }
        // The keys act on touch down, so a press counts before the finger lifts.
        button->addTargetActionForControlEvents(ui::Target(this),
                                                [this, i](ui::Control*, ui::Event*) {
                                                    if (i == 0)
                                                        didPressSpaceButton();
                                                    else if (i == 1)
                                                        didPressBackspaceButton();
                                                    else
                                                        didPressSendButton();
                                                },
                                                ui::ControlEvent::TouchDown);
        addSubview(button);
        buttons_[i] = button;
    }
}

void QXChatsEmoticonsView::updateTheme()
{
    const ui::Color dark = toskSettingsThemeColor(kQXThemeEmoticonsKeyboardDarkLineColor, ui::Color::rgb255(58, 61, 66));
    rightLine_->setBackgroundColor(dark);
    topLine_->setBackgroundColor(dark);
    bottomLine_->setBackgroundColor(toskSettingsThemeColor(kQXThemeEmoticonsKeyboardLightLineColor, ui::Color::rgb255(178, 184, 191)));
    // A plain key, and any key while it is held down, in the theme's key colours.
    QXChatsEmoticonsViewButton::Colors plain;
    plain.topGradient = toskSettingsThemeColor(kQXThemeEmoticonsKeyboardKeyTopColor, ui::Color::whiteColor());
    plain.bottomGradient = toskSettingsThemeColor(kQXThemeEmoticonsKeyboardKeyBottomColor, ui::Color::rgb255(222, 223, 225));
    plain.topLine = toskSettingsThemeColor(kQXThemeEmoticonsKeyboardKeyLineColor, ui::Color::whiteColor());
    plain.leftLine = plain.topLine;
    plain.bottomLine = ui::Color::rgb255(50, 57, 66);
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    // Without a theme manager the space key falls back to the bundled picture.
    const ui::Image space = theme ? theme->imageNamed(kQXThemeEmoticonsKeyboardSpaceImage) : ui::Image::imageNamed(QStringLiteral("e_space.png"));
    buttons_[0]->setImageForState(space, ui::ControlStateFlag::Normal);
    buttons_[0]->setImageForState(space, ui::ControlStateFlag::Highlighted);
    for (int i = 0; i < 3; ++i) {
        // Both states start from the plain colours. Space only changes its top colour while held,
        // whereas backspace and send have their own colours at rest and take the plain ones while
        // held.
        QXChatsEmoticonsViewButton::Colors normal = plain;
        QXChatsEmoticonsViewButton::Colors held = plain;
        if (i == 0) {
            held.topGradient = toskSettingsThemeColor(kQXThemeEmoticonsKeyboardKeyPressedTopColor, ui::Color::rgb255(207, 207, 207));
        } else {
            const EmoticonKeyLook& look = kColouredKeyLooks[i - 1];
            normal.topGradient = rgb(look.topGradient);
            normal.bottomGradient = rgb(look.bottomGradient);
            normal.topLine = rgb(look.topLine);
            normal.leftLine = rgb(look.leftLine);
        }
        buttons_[i]->setColors(normal, held);
    }
    // The constructor gets here before any dot exists, so the loop is bounded by the number of
    // pages in the control as well as by highestPage_.
    for (qsizetype page = 0; page <= highestPage_ && page < pageControl_->numberOfPages(); ++page)
        pageControl_->setColorSizeForPage(page == currentPage_ ? currentPageDotColor() : pageDotColor(), kDotSize, page);
    // drawRect asks for the background colours each time it draws, so a new theme shows there only
    // after a repaint.
    setNeedsDisplay();
}

void QXChatsEmoticonsView::queueLoading()
{
    for (qsizetype i = 0; i < codes_.size(); ++i) {
        // The job captures copies of the shared pointers and the code but not this, so it can
        // outlive the view.
        fnd::dispatchBackground([loading = loading_, table = table_, code = codes_.at(i), i] {
            if (loading->cancelled)
                return;
            QXEmoticonPictures pictures = loadImageAtIndex(i, code, table);
            // The pictures go back to the main thread, the only one on which loading->view may be
            // read and the image views changed.
            fnd::dispatchMain([loading, pictures = std::move(pictures)] {
                if (loading->view)
                    loading->view->displayImageWithData(pictures);
            });
        });
    }
}

QXEmoticonPictures QXChatsEmoticonsView::loadImageAtIndex(qsizetype index, const QString& code,
                                                          const std::shared_ptr<QXEmoticonsLabelDataSource>& table)
{
    QXEmoticonPictures pictures;
    // Set before the lookup, so even an empty result names its place in the grid.
    pictures.index = index;
    const std::shared_ptr<QXEmoticon> emoticon = table->textImagePairsDictionary().value(code);
    if (!emoticon)
        return pictures;
    pictures.previewImage = emoticon->previewImage();
    pictures.framesImages = emoticon->framesImages();
    pictures.animationDuration = emoticon->animationDuration();
    return pictures;
}

void QXChatsEmoticonsView::displayImageWithData(const QXEmoticonPictures& data)
{
    // Keeps an index without a matching image view from reaching the vector.
    if (data.index < 0 || data.index >= qsizetype(emoticonViews_.size()))
        return;
    ui::ImageView* view = emoticonViews_[size_t(data.index)];
    view->setImage(data.previewImage);
    view->setAnimationImages(data.framesImages);
    view->setAnimationDuration(data.animationDuration);
}

// Leaves two points for the lines at the top and 20 at the bottom. With bounds 216 high the grid
// is 194 high and ends at 196.
QRectF QXChatsEmoticonsView::frameForEmoticonsView() const
{
    const QRectF b = bounds();
    return QRectF(b.x(), b.y() + 2, b.width() - kButtonsWidth, b.height() - 22);
}

QRectF QXChatsEmoticonsView::frameForPageControl() const
{
    const QRectF b = bounds();
    return QRectF(b.x(), b.height() - kPageControlHeight, b.width() - kButtonsWidth, kPageControlHeight);
}

// Heights are rounded up so that no gap opens between the keys, and the last key is cut to fit. At
// 216 high, 214 / 3 gives 72: the keys start at 2, 74 and 146, and the third would end at 218 but
// is trimmed to 216.
QRectF QXChatsEmoticonsView::frameForButtonAtIndex(int index) const
{
    const QRectF b = bounds();
    const qreal height = std::ceil((b.height() - 2) / 3.0);
    QRectF frame(b.width() - 49, b.y() + index * height + 2, 49, height);
    if (frame.bottom() > b.bottom())
        frame.setBottom(b.bottom());
    return frame;
}

int QXChatsEmoticonsView::howManyEmoticonsInRow() const
{
    // A table that did not load has no size: no column fits.
    return maxWidth_ > 0 ? int(frameForEmoticonsView().width() / maxWidth_) : 0;
}

// Rounds towards zero, so a row that fits only in part is not counted.
int QXChatsEmoticonsView::howManyEmoticonsInCol() const
{
    return maxHeight_ > 0 ? int(frameForEmoticonsView().height() / maxHeight_) : 0;
}

void QXChatsEmoticonsView::setNewContentSize()
{
    const int perPage = howManyEmoticonsInRow() * howManyEmoticonsInCol();
    const QRectF grid = scrollView_->frame();
    // Rounds up so that a part-filled last page counts: 100 emoticons at 24 a page give (100 + 23)
    // / 24 = 5 pages. With no room for any emoticon there are no pages.
    const qsizetype pages = perPage > 0 ? (qsizetype(emoticonViews_.size()) + perPage - 1) / perPage : 0;
    const QSizeF content(qreal(pages) * grid.width(), grid.height());
    // An unchanged size keeps the scroll position, so a reload at the same size does not throw the
    // user back to the first page.
    if (content == scrollView_->contentSize())
        return;
    scrollView_->setContentSize(content);
    scrollView_->setContentOffset(QPointF(0, scrollView_->contentOffset().y()));
    currentPage_ = 0;
}

// Lays everything out for the current bounds: frames first, because the counts of columns and rows
// come from them, then the cells page by page, then the dots.
void QXChatsEmoticonsView::reloadEmoticons()
{
    scrollView_->setFrame(frameForEmoticonsView());
    pageControl_->setFrame(frameForPageControl());
    for (int i = 0; i < 3; ++i)
        buttons_[i]->setFrame(frameForButtonAtIndex(i));

    pageControl_->removeAllPages();
    const int columns = howManyEmoticonsInRow();
    const int rows = howManyEmoticonsInCol();
    // A hidden keyboard has no room for a cell. The layout stops here with the dots gone, while
    // the old cells, content size and current page stay as they were.
    if (columns * rows < 1)
        return;
    pageControl_->appendPageWithColorSize(pageDotColor(), kDotSize);
    const QRectF grid = scrollView_->frame();
    // The space left over is shared among the cells. A grid 270 wide with emoticons 32 wide has 8
    // columns of 33.75, while each image view keeps its width of 32.
    const qreal cellWidth = grid.width() / columns;
    const qreal cellHeight = grid.height() / rows;
    qsizetype page = 0;
    int at = 0;
    for (size_t i = 0; i < emoticonViews_.size(); ++i) {
        // A full page opens the next one only when an emoticon is left for it: no empty page.
        if (at == columns * rows) {
            pageControl_->appendPageWithColorSize(pageDotColor(), kDotSize);
            ++page;
            at = 0;
        }
        // Cells fill row by row. With 8 columns, position 10 is row 1, column 2; on the second
        // page of a grid 270 wide its x is 270 + 2 * 33.75 = 337.5.
        const int row = at / columns;
        const int column = at - row * columns;
        emoticonViews_[i]->setFrame(
            QRectF(qreal(page) * grid.width() + column * cellWidth, row * cellHeight, maxWidth_, maxHeight_));
        ++at;
    }
    // Set before the content size and the dots are settled, because the check of currentPage_
    // below and scrollViewDidScroll both measure against it.
    highestPage_ = page;
    // The content size first: a new one starts again at the first page, which the dots then show.
    setNewContentSize();
    if (currentPage_ > highestPage_)
        currentPage_ = 0;
    // A single page keeps its dot in the plain colour, as there is nothing to page to.
    if (page >= 1)
        pageControl_->setColorSizeForPage(currentPageDotColor(), kDotSize, currentPage_);
}

// The old dot is reset while currentPage_ still names it. The caller has already checked that the
// new page is in range.
void QXChatsEmoticonsView::markCurrentPage(qsizetype page)
{
    pageControl_->setColorSizeForPage(pageDotColor(), kDotSize, currentPage_);
    pageControl_->setColorSizeForPage(currentPageDotColor(), kDotSize, page);
    currentPage_ = page;
}

void QXChatsEmoticonsView::scrollViewDidScroll(ui::ScrollView* scrollView)
{
    const qreal width = scrollView->frame().width();
    if (width > 0) {
        // Rounding moves the dot at the halfway point: on a page 270 wide, offset 130 is still
        // page 0 and offset 140 is page 1.
        const auto page = qsizetype(std::round(scrollView->contentOffset().x() / width));
        // Pulling past either end can round to -1 or to one page too many, which have no dot.
        if (page != currentPage_ && page >= 0 && page <= highestPage_)
            markCurrentPage(page);
    }
    // Runs on each scroll step, so pictures coming into view start and those that leave it stop.
    startEmoticonsAnimation();
}

// A touch on the left half goes back one page and on the right half forward one, whichever dot was
// hit. At either end the target stays the current page and nothing scrolls.
void QXChatsEmoticonsView::handlePageControlTouchUp(ui::Control* pageControl, ui::Event* event)
{
    if (!event || event->allTouches().empty())
        return;
    const QPointF at = event->allTouches().front()->locationInView(pageControl);
    qsizetype target = currentPage_;
    if (at.x() < pageControl->bounds().width() * 0.5) {
        if (currentPage_ >= 1)
            target = currentPage_ - 1;
    } else if (currentPage_ < highestPage_) {
        target = currentPage_ + 1;
    }
    if (target == currentPage_)
        return;
    // currentPage_ is not changed here; scrollViewDidScroll moves it and the dot once the scroll
    // passes halfway.
    scrollView_->setContentOffsetAnimated(
        QPointF(scrollView_->frame().width() * qreal(target), scrollView_->contentOffset().y()), true);
}

void QXChatsEmoticonsView::startEmoticonsAnimation()
{
    if (QXPreferences::sharedPreferences()->emoticonsType() != kAnimatedEmoticons || emoticonViews_.empty())
        return;
    const qreal offset = scrollView_->contentOffset().x();
    const qreal width = scrollView_->frame().width();
    for (ui::ImageView* view : emoticonViews_) {
        const QRectF frame = view->frame();
        // The view counts as visible within a margin of one emoticon's width on each side. With
        // offset and width both 270 and emoticons 32 wide, its frame must lie between 238 and 572.
        const bool visible = frame.left() >= offset - maxWidth_ && frame.right() <= offset + width + maxWidth_;
        // Pictures already running are left alone, so scrolling does not restart them.
        if (visible && !view->isAnimating())
            view->startAnimating();
        else if (!visible && view->isAnimating())
            view->stopAnimating();
    }
}

// Does not look at the preference, so pictures still running are stopped even after the setting
// has changed.
void QXChatsEmoticonsView::stopEmoticonsAnimation()
{
    for (ui::ImageView* view : emoticonViews_) {
        if (view->isAnimating())
            view->stopAnimating();
    }
}

void QXChatsEmoticonsView::emoticonButtonPressed(ui::GestureRecognizer* recognizer)
{
    // The tapped view is found by its address, and its position gives the code. A view that is not
    // in the grid is ignored.
    const auto found = std::find(emoticonViews_.begin(), emoticonViews_.end(), recognizer->view());
    if (found == emoticonViews_.end())
        return;
    if (const auto delegate = delegate_.lock())
        delegate->didSelectEmoticonWithSignature(codes_.at(found - emoticonViews_.begin()));
}

// Takes the key as a pointer to a protocol method, so the three keys share one check that the
// delegate is still there. The call is virtual and reaches the delegate's own override.
void QXChatsEmoticonsView::tellDelegate(void (QXEmoticonsViewProtocol::*key)())
{
    if (const auto delegate = delegate_.lock())
        ((*delegate).*key)();
}

void QXChatsEmoticonsView::didPressSpaceButton()
{
    tellDelegate(&QXEmoticonsViewProtocol::didPressSpaceButton);
}

void QXChatsEmoticonsView::didPressBackspaceButton()
{
    tellDelegate(&QXEmoticonsViewProtocol::didPressBackspaceButton);
}

void QXChatsEmoticonsView::didPressSendButton()
{
    tellDelegate(&QXEmoticonsViewProtocol::didPressSendButton);
}

void QXChatsEmoticonsView::drawRect(const QRectF& rect)
{
    // Without a current graphics context there is nothing to paint on, so the drawing is skipped.
    if (QPainter* painter = ui::graphicsGetCurrentContext())
        qxFillVerticalGradient(*painter, rect,
                               toskSettingsThemeColor(kQXThemeEmoticonsKeyboardBackgroundTopColor, ui::Color::rgb255(144, 152, 163)),
                               toskSettingsThemeColor(kQXThemeEmoticonsKeyboardBackgroundBottomColor, ui::Color::rgb255(68, 78, 92)));
}
