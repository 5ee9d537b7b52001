/*
 * Declares the view for a single post together with static methods that tell its height before any
 * view exists, for instance to size a row. Content goes in through the setters, which pass it on
 * to subviews made on demand, and taps come out through a weakly held delegate. sizeThatFits()
 * feeds the current content to the same static rule, so both ways of asking share one calculation.
 */
#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <memory>

namespace ui {
class Control;
class Label;
}
class QXLifeCommentsButton;
class QXLifePostViewDelegate;
class QXLifePreview;
class QXLifeRepostHeaderView;

// A post on its own: its text, the reposted event's header, the preview and the comments
// button stacked with gaps of 5, with the height rule that goes with it.
class QXLifePostView : public ui::View {
public:
    static constexpr qreal kGap = 5;
    static constexpr qreal kCommentsButtonHeight = 35;

    explicit QXLifePostView(const QRectF& frame = QRectF());

    // Shared by the label and the static height methods, so that the text is measured as it is
    // drawn.
    static ui::Font postDescriptionDefaultFont();
    // repostBody counts only when isRepost is true. The width is the full width of the view, as no
    // side margins are taken off.
    static qreal viewHeightForWidthPostDescriptionIsRepostRepostBodyAttachmentVisibleCommentsButtonVisible(
        qreal width, const QString& postDescription, bool isRepost, const QString& repostBody, bool attachmentVisible,
        bool commentsButtonVisible);
    static qreal viewHeightForWidthPostDescriptionAttachmentVisibleCommentsButtonVisible(qreal width, const QString& postDescription,
                                                                                        bool attachmentVisible,
                                                                                        bool commentsButtonVisible);

    std::weak_ptr<QXLifePostViewDelegate> delegate() const { return delegate_; }
    // The delegate is not kept alive; its owner has to hold it for as long as taps should arrive.
    void setDelegate(std::weak_ptr<QXLifePostViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // These four never return null: the first call makes the subview and adds it, and later calls
    // return the same one.
    ui::Label* postDescriptionLabel();
    QXLifePreview* preview();
    QXLifeCommentsButton* commentsButton();
    QXLifeRepostHeaderView* repostHeaderView();

    QString postDescription();
    void setPostDescription(const QString& text);
    void setRepostedShowName(const QString& name);
    void setRepostedMessage(const QString& message);
    void setPreviewThumbnailTitleDescriptionBadge(const ui::Image& thumbnail, const QString& title, const QString& description,
                                                  const ui::Image& badge);
    void setPreviewThumbnail(const ui::Image& thumbnail);
    bool shouldShowThumbnailPlaceholder();
    void setShouldShowThumbnailPlaceholder(bool show);
    void setLikesCountCommentsCount(qint32 likes, qint32 comments);
    bool previewVisible() const { return previewVisible_; }
    void setPreviewVisible(bool visible);
    // Stored only: the comments button is always placed and counted.
    bool commentsButtonVisible() const { return commentsButtonVisible_; }
    void setCommentsButtonVisible(bool visible) { commentsButtonVisible_ = visible; }

    void previewPressed(ui::Control* sender);
    void commentsButtonPressed(ui::Control* sender);

    QSizeF sizeThatFits(const QSizeF& size) const override;
    void layoutSubviews() override;

private:
    std::weak_ptr<QXLifePostViewDelegate> delegate_;
    // The subview pointers are null until their getter first runs, so code inside the class should
    // go through the getters too.
    ui::Label* postDescriptionLabel_ = nullptr;
    QXLifePreview* preview_ = nullptr;
    QXLifeCommentsButton* commentsButton_ = nullptr;
    // Starts out false, so a preview stays hidden until setPreviewVisible(true), even if it
    // already has content.
    bool previewVisible_ = false;
    bool commentsButtonVisible_ = false;
    QXLifeRepostHeaderView* repostHeaderView_ = nullptr;
};
