#pragma once

#include "platform/ui/LinkLabel.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewTypes.h"

#include <memory>

namespace ui {
class Control;
class Label;
}
class QXBorderedView;
class QXLifeAccessoryButton;
class QXLifeCommentsButton;
class QXLifeContactHeaderView;
class QXLifePreview;
class QXLifeRepostHeaderView;
class QXLifeTableViewCellDelegate;

// One post of the life feed: the sender, the text, a reposted event boxed with its preview
// (or the event's own preview), the comments button and, at the right edge, the actions
// button. The owner fills the subviews and the four display flags and gives the row the
// height of cellHeightForWidth…, which the layout fills exactly.
class QXLifeTableViewCell : public ui::TableViewCell {
public:
    static constexpr qreal kAccessoryButtonWidth = 50;
    static constexpr qreal kSenderHeight = 40;
    static constexpr qreal kPreviewHeight = 64;
    static constexpr qreal kCommentsButtonHeight = 35;

    QXLifeTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);

    static qreal cellHeightForWidthAccessoryButtonVisibleSenderViewVisiblePostDescriptionIsRepostRepostShowNameRepostBodyAttachmentVisibleCommentsButtonVisible(
        qreal width, bool accessoryButtonVisible, bool senderViewVisible, const QString& postDescription, bool isRepost,
        const QString& repostShowName, const QString& repostBody, bool attachmentVisible, bool commentsButtonVisible);

    std::weak_ptr<QXLifeTableViewCellDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QXLifeTableViewCellDelegate> delegate) { delegate_ = std::move(delegate); }

    QXLifeContactHeaderView* senderView();
    ui::LinkLabel* messageLabel();
    // The post's text, its web addresses drawn as links that open as a recommended page does.
    void setMessage(const QString& text);
    QXLifeRepostHeaderView* repostSenderView();
    QXLifePreview* preview();
    QXLifeCommentsButton* commentsButton();
    QXLifeAccessoryButton* accessoryButton();
    QXBorderedView* repostContainer();
    ui::View* freshPostIndicator();
    ui::View* topSeparator();
    ui::View* bottomSeparator();

    bool shouldDisplaySenderView() const { return shouldDisplaySenderView_; }
    void setShouldDisplaySenderView(bool display) { shouldDisplaySenderView_ = display; }
    bool shouldDisplayAccessoryButton() const { return shouldDisplayAccessoryButton_; }
    void setShouldDisplayAccessoryButton(bool display) { shouldDisplayAccessoryButton_ = display; }
    bool shouldDisplayPreview() const { return shouldDisplayPreview_; }
    void setShouldDisplayPreview(bool display) { shouldDisplayPreview_ = display; }
    bool shouldDisplayRepost() const { return shouldDisplayRepost_; }
    void setShouldDisplayRepost(bool display) { shouldDisplayRepost_ = display; }
    bool freshPostIndicatorVisible() const { return freshPostIndicatorVisible_; }
    void setFreshPostIndicatorVisible(bool visible) { freshPostIndicatorVisible_ = visible; }

    void previewPressed(ui::Control* sender);
    void commentsButtonPressed(ui::Control* sender);
    void accessoryButtonPressed(ui::Control* sender);

    void layoutSubviews() override;

private:
    std::weak_ptr<QXLifeTableViewCellDelegate> delegate_;
    QXLifeContactHeaderView* senderView_ = nullptr;
    ui::LinkLabel* messageLabel_ = nullptr;
    QXLifeRepostHeaderView* repostSenderView_ = nullptr;
    QXLifePreview* preview_ = nullptr;
    QXLifeCommentsButton* commentsButton_ = nullptr;
    QXLifeAccessoryButton* accessoryButton_ = nullptr;
    QXBorderedView* repostContainer_ = nullptr;
    bool freshPostIndicatorVisible_ = false;
    ui::View* freshPostIndicator_ = nullptr;
    ui::View* topSeparator_ = nullptr;
    ui::View* bottomSeparator_ = nullptr;
    bool shouldDisplaySenderView_ = false;
    bool shouldDisplayAccessoryButton_ = false;
    bool shouldDisplayPreview_ = false;
    bool shouldDisplayRepost_ = false;
};
