#pragma once

#include "modules/chats/emoticonkeyboard/QXEmoticonsViewProtocol.h"

#include "platform/ui/Image.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <QStringList>

#include <memory>
#include <vector>

class QXChatsActiveChatPageControl;
class QXChatsEmoticonsViewButton;
class QXEmoticonsLabelDataSource;
namespace ui {
class Control;
class Event;
class GestureRecognizer;
class ImageView;
class ScrollView;
}

// The pictures of one emoticon, cut off the main thread and then set on its view.
struct QXEmoticonPictures {
    qsizetype index = -1;
    ui::Image previewImage;
    std::vector<ui::Image> framesImages;
    double animationDuration = 0;
};

// The emoticon keyboard: every offered emoticon in a paged grid with a page indicator below it
// and a column of space, backspace and send keys at the right. Taps go to the delegate. The
// pictures are cut on the background pool, one job per emoticon; jobs not yet run when the
// keyboard goes are given up. In animated mode only the emoticons of the visible page (and one
// emoticon width on each side) animate.
class QXChatsEmoticonsView : public ui::View, public ui::ScrollViewDelegate {
public:
    static constexpr qreal kButtonsWidth = 50;
    static constexpr qreal kPageControlHeight = 20;
    static constexpr qreal kDotSize = 3.0;

    // initWithFrame:, over the shared emoticon table (or the one given).
    explicit QXChatsEmoticonsView(const QRectF& frame,
                                  std::shared_ptr<QXEmoticonsLabelDataSource> table = nullptr);
    ~QXChatsEmoticonsView() override;

    std::weak_ptr<QXEmoticonsViewProtocol> emoticonsViewDelegate() const { return delegate_; }
    void setEmoticonsViewDelegate(std::weak_ptr<QXEmoticonsViewProtocol> delegate) { delegate_ = std::move(delegate); }

    void reloadEmoticons();
    // Takes the active theme's colours: the keyboard's surface, its lines, keys and page dots.
    void updateTheme();
    void startEmoticonsAnimation();
    void stopEmoticonsAnimation();

    QRectF frameForEmoticonsView() const;
    QRectF frameForPageControl() const;
    QRectF frameForButtonAtIndex(int index) const; // 0 space, 1 backspace, 2 send
    int howManyEmoticonsInRow() const;
    int howManyEmoticonsInCol() const;
    void setNewContentSize();

    // What a loading job does, off the main thread: the pictures of the offered code at `index`.
    static QXEmoticonPictures loadImageAtIndex(qsizetype index, const QString& code,
                                               const std::shared_ptr<QXEmoticonsLabelDataSource>& table);
    void displayImageWithData(const QXEmoticonPictures& data);

    void emoticonButtonPressed(ui::GestureRecognizer* recognizer);
    void didPressSpaceButton();
    void didPressBackspaceButton();
    void didPressSendButton();

    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void handlePageControlTouchUp(ui::Control* pageControl, ui::Event* event);

    void drawRect(const QRectF& rect) override;

    // The parts, for the screen's tests.
    ui::ScrollView* scrollView() const { return scrollView_; }
    QXChatsActiveChatPageControl* pageControl() const { return pageControl_; }
    const std::vector<ui::ImageView*>& emoticonViews() const { return emoticonViews_; }
    QXChatsEmoticonsViewButton* buttonAtIndex(int index) const { return buttons_[index]; }
    const QStringList& offeredCodes() const { return codes_; }
    QSizeF maxSize() const { return QSizeF(maxWidth_, maxHeight_); }
    qsizetype currentPage() const { return currentPage_; }
    qsizetype highestPage() const { return highestPage_; }

private:
    struct Loading;

    void makeButtons();
    void queueLoading();
    void markCurrentPage(qsizetype page);
    void tellDelegate(void (QXEmoticonsViewProtocol::*key)());

    std::weak_ptr<QXEmoticonsViewProtocol> delegate_;
    std::shared_ptr<QXEmoticonsLabelDataSource> table_;
    // The grid's scroll view holds the view only weakly as its delegate.
    std::shared_ptr<ui::ScrollViewDelegate> asScrollDelegate_;
    ui::ScrollView* scrollView_ = nullptr;
    QXChatsActiveChatPageControl* pageControl_ = nullptr;
    std::vector<ui::ImageView*> emoticonViews_;
    QStringList codes_;
    qreal maxWidth_ = 0;
    qreal maxHeight_ = 0;
    qsizetype currentPage_ = 0;
    qsizetype highestPage_ = 0;
    QXChatsEmoticonsViewButton* buttons_[3] = {};
    ui::View* rightLine_ = nullptr;
    ui::View* topLine_ = nullptr;
    ui::View* bottomLine_ = nullptr;
    std::shared_ptr<Loading> loading_;
};
