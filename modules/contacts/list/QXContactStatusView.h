#pragma once

#include "platform/foundation/Observable.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

class QXContactProtocol;
class QXContactStatusIconView;
class QXContactStatusViewDelegate;

namespace ui {
class Button;
class Label;
} // namespace ui

// One contact in a strip: avatar, status icon, show name and the status description wrapped
// below it. It follows the contact's avatar, status, description, graphical status and name,
// and grows to fit the description (at least 54 high), telling its delegate the size.
class QXContactStatusView : public ui::View {
public:
    static constexpr qreal kMinimumHeight = 54;

    QXContactStatusView(const QRectF& frame, std::shared_ptr<QXContactProtocol> contact);
    explicit QXContactStatusView(const QRectF& frame) : QXContactStatusView(frame, nullptr) {}
    // The main screen's bounds as frame.
    explicit QXContactStatusView(std::shared_ptr<QXContactProtocol> contact);
    ~QXContactStatusView() override;

    void setDelegate(QXContactStatusViewDelegate* delegate) { delegate_ = delegate; }
    const std::shared_ptr<QXContactProtocol>& contact() const { return contact_; }

    // Puts the kept values into the subviews, then over 0.25 s takes the size for the width and
    // lays out; the delegate hears the size.
    void updateView();
    QSizeF sizeForWidth(qreal width) const;
    void layoutSubviews() override;

    ui::Button* avatarButton() const { return avatarButton_; }
    QXContactStatusIconView* statusIconImageView() const { return statusIconImageView_; }
    ui::Label* showNameLabel() const { return showNameLabel_; }
    ui::Label* statusDescriptionLabel() const { return statusDescriptionLabel_; }

private:
    qreal textX() const;
    qreal descriptionHeight(qreal textWidth) const;
    void contactChanged(const QString& key);

    QXContactStatusViewDelegate* delegate_ = nullptr;
    std::shared_ptr<QXContactProtocol> contact_;
    std::vector<fnd::Observation> observations_;
    ui::Image avatarImage_;
    QString showName_;
    QString statusDescription_;
    qint32 statusCode_ = 0;
    ui::Button* avatarButton_ = nullptr;
    QXContactStatusIconView* statusIconImageView_ = nullptr;
    ui::Label* showNameLabel_ = nullptr;
    ui::Label* statusDescriptionLabel_ = nullptr;
};
