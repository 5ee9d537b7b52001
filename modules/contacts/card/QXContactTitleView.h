#pragma once

#include "platform/foundation/Observable.h"
#include "platform/ui/Image.h"
#include "platform/ui/Target.h"
#include "platform/ui/View.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QXContactStatusIconView;
class QXContextMutable;
namespace ui {
class Button;
class ImageView;
class Label;
class Touch;
} // namespace ui

// A compact navigation-bar title for one person: an optional avatar button, the status icon,
// the name and under it the status description or the person's userbar picture. Each of the
// five items follows a key path of an object the owner names. With a target set, a tap on the
// view sends its action.
class QXContactTitleView : public ui::View {
public:
    enum Item { Status = 0, StatusDescription, Name, Avatar, Userbar, ItemCount };
    using Action = std::function<void()>;

    explicit QXContactTitleView(const QRectF& frame, const std::shared_ptr<QXContextMutable>& context = nullptr);
    ~QXContactTitleView() override;

    // Nothing happens without an object or key path, or for the object and key path already
    // followed; otherwise the item follows the new pair, its present value applied at once.
    void setStatusObservableKeyPath(std::shared_ptr<fnd::Observable> object, const QString& keyPath);
    void setStatusDescriptionObservableKeyPath(std::shared_ptr<fnd::Observable> object, const QString& keyPath);
    void setNameObservableKeyPath(std::shared_ptr<fnd::Observable> object, const QString& keyPath);
    void setAvatarObservableKeyPath(std::shared_ptr<fnd::Observable> object, const QString& keyPath);
    void setUserbarObservableKeyPath(std::shared_ptr<fnd::Observable> object, const QString& keyPath);

    // With a target the view takes touches and sends the action on a tap ending inside it;
    // without one it ignores touches and forgets the action.
    void setTargetAction(ui::Target target, Action action);
    bool isHighlighted() const { return highlight_; }

    bool isAvatarEnabled() const { return avatarButton_ != nullptr; }
    void setAvatarEnabled(bool enabled);
    void setAvatarImage(const ui::Image& image);
    void setAvatarButtonTargetAction(ui::Target target, Action action);
    ui::Button* avatarButton() const { return avatarButton_; }

    void setUserbar(const ui::Image& image);
    QRectF statusFrame() const;

    QXContactStatusIconView* statusImageView() const { return statusImageView_; }
    ui::Label* nameLabel() const { return nameLabel_; }
    ui::Label* statusDescriptionLabel() const { return statusDescriptionLabel_; }
    ui::ImageView* statusUserbarView() const { return statusUserbarView_; }

    void didMoveToSuperview() override;
    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;
    void touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMovedWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelledWithEvent(const ui::TouchSet& touches, ui::Event* event) override;

private:
    struct Observed {
        std::shared_ptr<fnd::Observable> object;
        QString keyPath;
        fnd::Observation observation;
    };
    void setObservableKeyPath(Item item, std::shared_ptr<fnd::Observable> object, const QString& keyPath);
    void observedValueChanged(Item item, const QVariant& value);
    ui::Image profileAvatarOrPlaceholder(const ui::Image& image) const;
    ui::Image ownAvatar() const;
    bool isOwnProfile(const fnd::Observable* object) const;
    void endFollowing();

    std::weak_ptr<QXContextMutable> context_;
    std::array<Observed, ItemCount> observed_;
    QXContactStatusIconView* statusImageView_ = nullptr;
    ui::Label* nameLabel_ = nullptr;
    ui::Label* statusDescriptionLabel_ = nullptr;
    ui::ImageView* statusUserbarView_ = nullptr;
    ui::Image userbar_;
    ui::Button* avatarButton_ = nullptr;
    ui::Target target_;
    Action action_;
    bool highlight_ = false;
    ui::Touch* touch_ = nullptr;
};
