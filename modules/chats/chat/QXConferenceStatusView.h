#pragma once

#include "modules/chats/chat/QXConferenceStatusViewDelegate.h"

#include "platform/foundation/Observable.h"
#include "platform/ui/Button.h"

#include <memory>

class QXBadgeButton;
class QXContextMutable;
namespace ui {
class ImageView;
class Label;
}

// The header of a conference chat: the conference icon, its name as the profile's conference
// table gives it (following the table's changes; for a conference the server no longer knows,
// the name of the members its chat keeps), a badge and the leave button.
class QXConferenceStatusView : public ui::Button {
public:
    QXConferenceStatusView(const QRectF& frame, std::weak_ptr<QXConferenceStatusViewDelegate> delegate,
                           const std::shared_ptr<QXContextMutable>& context);
    ~QXConferenceStatusView() override;

    // The conference id (decimal text) shown; a null text shows no conference.
    void setConference(const QString& conferenceId);
    QString conference() const { return conference_; }
    // Only asks for a new layout: the bar lays itself out for its own width.
    void layoutStatusViewWithWidth(qreal width);

    QXBadgeButton* badgeButton() const { return badgeButton_; }
    ui::View* leaveButtonCrook() const { return leaveButtonCrook_; }
    ui::ImageView* statusIconView() const { return statusIconView_; }
    ui::Button* leaveButton() const { return leaveButton_; }
    ui::Label* nameLabel() const { return name_; }

    void layoutSubviews() override;

private:
    std::weak_ptr<QXConferenceStatusViewDelegate> delegate_;
    std::weak_ptr<QXContextMutable> context_;
    QString conference_;
    ui::Label* name_ = nullptr;
    ui::ImageView* statusIconView_ = nullptr;
    ui::Button* leaveButton_ = nullptr;
    ui::View* leaveButtonCrook_ = nullptr;
    QXBadgeButton* badgeButton_ = nullptr;
    fnd::Observation conferencesObservation_;
};
