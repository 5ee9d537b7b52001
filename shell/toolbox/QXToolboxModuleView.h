#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <QUrl>

#include <functional>
#include <memory>

class QXBadgeButton;
class QXKVForwarder;
class QXSpinnerView;

namespace fnd {
class Observable;
}
namespace ui {
class ImageView;
class Label;
}

// One icon of the toolbox (71 × 77): the picture, the name under it, a count badge and a
// spinner. Pictures named by a URL with a host come from the network through the icon source;
// others are bundle images. Not-installed modules are drawn grey.
class QXToolboxModuleView : public ui::Control {
public:
    // Gives the image of `url` at once when cached (else null, and `arrived` is called later
    // with the decoded image). Registered by the image subsystem; without one, network icons
    // keep the default picture.
    using IconSource = std::function<ui::Image(const QUrl& url, std::function<void(const ui::Image&)> arrived)>;
    static void setIconSource(IconSource source);

    static inline const QString kDefaultIcon = QStringLiteral("default_appicon.png");
    static constexpr qreal kWidth = 71;
    static constexpr qreal kHeight = 77;

    // initWithImageURL:name:blackAndWhite:isSelected:
    QXToolboxModuleView(const QUrl& imageURL, const QString& name, bool blackAndWhite, bool selected);
    ~QXToolboxModuleView() override;

    ui::Image image() const { return fullImage_; }
    // Shows the image as it is (grey when black-and-white), with a darker highlighted copy.
    void setImage(const ui::Image& image);
    // Of an image twice as tall as wide, only its top square.
    void updateIconWithImage(const ui::Image& image);

    // Binds the badge to the observable's key path (its value now and at every change).
    void setBadgeObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath);
    void setBadgeWithObject(const QVariant& value);
    void setBadge(const QString& text);
    QString badge() const;

    void doHighlightedWithSpinner(bool spinner);
    void clearHighlight();
    bool isBlackAndWhite() const { return blackAndWhite_; }
    bool isIconSelected() const { return iconSelected_; }
    bool isSpinning() const;

    ui::ImageView* iconView() const { return iconView_; }
    ui::Label* nameLabel() const { return nameLabel_; }
    QXBadgeButton* badgeButton() const { return badge_; }

    // The forwarder writes the badge through "badgeValue".
    void setValueForKey(const QVariant& value, const QString& key) override;
    QVariant valueForKey(const QString& key) const override;

private:
    ui::ImageView* iconView_ = nullptr;
    ui::Label* nameLabel_ = nullptr;
    QXBadgeButton* badge_ = nullptr;
    QXSpinnerView* spinner_ = nullptr;
    bool blackAndWhite_ = false;
    bool iconSelected_ = false;
    ui::Image fullImage_;
    std::unique_ptr<QXKVForwarder> forwarder_;
    // Network icons arriving after the view is gone find this expired.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
