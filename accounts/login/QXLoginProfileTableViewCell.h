#pragma once

#include "accounts/login/QXLoginProfileTableViewCellDelegate.h"

#include "platform/ui/Image.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

#include <QString>

#include <memory>

class QXCellDeleteToggleButtonView;
class QXNewAvatarImageView;

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// One saved account in the login screen's list: a stretchable base picture with the account's
// avatar and name, a spinner over the avatar while it signs in, and the row's own delete
// controls (a toggle at the left in edit mode, a "Usuń" button that slides in). The row lays
// itself out from its state instead of the table cell's standard layout.
class QXLoginProfileTableViewCell : public ui::TableViewCell {
public:
    // 0 default; 1 edit mode with the toggle shown; 2 delete confirmation opened by a swipe;
    // 3 delete confirmation opened with the toggle in edit mode.
    enum State { Default = 0, EditControl = 1, SwipeConfirmation = 2, ToggleConfirmation = 3 };
    static constexpr double kToggleAnimationDuration = 0.3;
    static constexpr double kDeleteDelay = 0.2;

    QXLoginProfileTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    ~QXLoginProfileTableViewCell() override;

    std::weak_ptr<QXLoginProfileTableViewCellDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QXLoginProfileTableViewCellDelegate> delegate) { delegate_ = std::move(delegate); }
    QString labelText() const { return labelText_; }
    void setLabelText(const QString& text);
    ui::Image avatar() const { return avatar_; }
    void setAvatar(const ui::Image& avatar);
    ui::IndexPath indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& indexPath) { indexPath_ = indexPath; }
    int currentState() const { return currentState_; }
    void setCurrentState(int state) { currentState_ = state; }

    void showSpinnerAnimated(bool animated);
    void hideSpinnerAnimated(bool animated);
    bool isSpinnerVisible() const;

    // Leaving edit mode puts the row back to its default state; entering changes nothing.
    void setEditing(bool editing);

    void prepareForReuse() override;
    void willTransitionToState(unsigned state) override;
    void setHighlightedAnimated(bool highlighted, bool animated) override;
    void setSelectedAnimated(bool selected, bool animated) override;
    void layoutSubviews() override;

    void toggleButtonPressed();
    void deleteButtonPressed();

    ui::ImageView* baseImageView() const { return baseImageView_; }
    QXCellDeleteToggleButtonView* toggleButton() const { return toggleButton_; }
    ui::Button* deleteButton() const { return deleteButton_; }
    ui::Label* label() const { return label_; }
    QXNewAvatarImageView* avatarImageView() const { return avatarImageView_; }
    ui::Image normalBaseImage() const { return normalBaseImage_; }
    ui::Image highlightedBaseImage() const { return highlightedBaseImage_; }

private:
    // Lays the row out at once, inside an animation of the toggle's duration.
    void relayoutAnimated();

    std::weak_ptr<QXLoginProfileTableViewCellDelegate> delegate_;
    QString labelText_;
    ui::Image avatar_;
    ui::IndexPath indexPath_;
    int currentState_ = Default;
    ui::ImageView* baseImageView_ = nullptr;
    QXCellDeleteToggleButtonView* toggleButton_ = nullptr;
    ui::Button* deleteButton_ = nullptr;
    ui::Label* label_ = nullptr;
    QXNewAvatarImageView* avatarImageView_ = nullptr;
    ui::Image normalBaseImage_;
    ui::Image highlightedBaseImage_;
};
