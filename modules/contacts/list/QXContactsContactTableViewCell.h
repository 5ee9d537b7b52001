#pragma once

#include "Framework/QXFramework/QXKVForwarder/QXKVForwarder.h"
#include "Framework/QXFramework/QXTableViewCell/QXTableViewSwipeMenuCell.h"

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

#include <functional>
#include <memory>

class QXContactGift;
class QXPreferences;
namespace ui {
class Button;
class Label;
}

// A contact's row, drawn in one pass from values bound to the contact by key: avatar and
// status icon at the left, the name in bold, up to the preferred lines of the description,
// the favourite star and the swipe menu of its base. Setting a value only marks the row for
// drawing.
class QXContactsContactTableViewCell : public QXTableViewSwipeMenuCell {
public:
    QXContactsContactTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    ~QXContactsContactTableViewCell() override;

    // ---- Bindings: the object's key path feeds the cell's key of the same name. A new
    // binding of a key replaces the earlier one; nothing without an object or a key path. ----
    void setShowNameObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    void setDescriptionObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    void setStatusCodeObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    void setGiftObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    void setBilateralAcquaintanceObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    void setSipAudioObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    void setAvatarObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    const QXKVForwarder& kvForwarder() const { return kvForwarder_; }

    // ---- Values ----
    ui::Image avatar() const { return avatar_; }
    void setAvatar(const ui::Image& avatar);
    QString showName() const { return showName_; }
    void setShowName(const QString& showName);
    // The status description; a null text when there is none.
    QString description() const { return description_; }
    void setDescription(const QString& description);
    ui::Image statusIcon() const { return statusIcon_; }
    // The 20-point icon of the code.
    void setStatusCode(qint32 code);
    std::shared_ptr<QXContactGift> gift() const { return gift_; }
    void setGift(const std::shared_ptr<QXContactGift>& gift);
    // Enables the menu's phone button.
    void setSipAudio(bool sipAudio);
    bool isBilateral() const { return isBilateral_; }
    void setBilateralAcquaintance(bool bilateral) { isBilateral_ = bilateral; }
    // What the row does with the acquaintance it is bound to, at the binding and at each change
    // (a picker greys a row it cannot take, and brings it back once the contact is acquainted
    // again, as after the statuses of a reconnection); nothing when not set.
    using AcquaintanceLook = std::function<void(QXContactsContactTableViewCell& cell, bool acquainted)>;
    void setAcquaintanceLook(AcquaintanceLook look) { acquaintanceLook_ = std::move(look); }
    bool userbarPresent() const { return userbarPresent_; }
    void setUserbarPresent(bool present);
    ui::Image userbar() const { return userbar_; }
    void setUserbar(const ui::Image& userbar);

    ui::Label* descriptionLabel() const { return descriptionLabel_; }
    // Made on first use, with the theme's add images.
    ui::Button* addContactButton();
    void* avatarDelegate() const { return avatarDelegate_; }
    void setAvatarDelegate(void* delegate) { avatarDelegate_ = delegate; }

    std::optional<ui::Color> showNameColor() const { return showNameColor_; }
    void setShowNameColor(std::optional<ui::Color> color);
    bool drawTopLine() const { return drawTopLine_; }
    void setDrawTopLine(bool draw);
    bool displayFavouriteButton() const { return displayFavouriteButton_; }
    void setDisplayFavouriteButton(bool display);
    bool displayAddContactButton() const { return displayAddContactButton_; }
    void setDisplayAddContactButton(bool display);
    bool highlightDisabled() const { return highlightDisabled_; }
    void setHighlightDisabled(bool disabled) { highlightDisabled_ = disabled; }

    // What the drawing decided last, for the layout rules of the row: the text width, the
    // description's height and the name's top.
    struct TextLayout {
        qreal textWidth = 0;
        qreal descriptionHeight = 0;
        qreal nameTop = 0;
    };
    // The row's text layout for its width and the preferences (null: the shared ones).
    TextLayout textLayout(const std::shared_ptr<QXPreferences>& preferences = nullptr) const;

    void setHighlightedAnimated(bool highlighted, bool animated) override;
    void layoutSubviews() override;
    void drawContentRect(const QRectF& rect) override;
    void setValueForKey(const QVariant& value, const QString& key) override;

private:
    void bind(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath, const QString& key);
    // Star, add button and menu frames (steps 9 to 11 of the drawing).
    void placeControls(bool hasDescriptionShown);

    ui::Image avatar_;
    QString showName_;
    QString description_;
    ui::Image statusIcon_;
    std::shared_ptr<QXContactGift> gift_;
    bool userbarPresent_ = false;
    ui::Image userbar_;
    QXKVForwarder kvForwarder_;
    void* avatarDelegate_ = nullptr;
    ui::Label* descriptionLabel_ = nullptr;
    ui::Button* addContactButton_ = nullptr;
    bool isBilateral_ = false;
    AcquaintanceLook acquaintanceLook_;
    std::optional<ui::Color> showNameColor_;
    bool drawTopLine_ = false;
    bool displayFavouriteButton_ = false;
    bool displayAddContactButton_ = false;
    bool highlightDisabled_ = false;
};
