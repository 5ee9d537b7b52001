#pragma once

#include "Framework/QXFramework/QXTableViewCell/QXTableViewCell.h"

#include "platform/foundation/Observable.h"
#include "platform/ui/Image.h"

#include <memory>

class QXContactDataModel;

// The plain row of the contact picker: the contact's avatar at the left and its name, both
// following the contact while it is shown.
class QXContactsListTableViewCell : public QXTableViewCell {
public:
    QXContactsListTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    ~QXContactsListTableViewCell() override;

    const std::shared_ptr<QXContactDataModel>& contact() const { return contact_; }
    void setContact(const std::shared_ptr<QXContactDataModel>& contact);

    QString showName() const { return showName_; }
    void setShowName(const QString& showName);
    ui::Image avatar() const { return avatar_; }
    void setAvatar(const ui::Image& avatar);
    // Kept, not drawn.
    QString status() const { return status_; }
    void setStatus(const QString& status) { status_ = status; }
    ui::Image statusIcon() const { return statusIcon_; }
    void setStatusIcon(const ui::Image& icon) { statusIcon_ = icon; }

    void drawContentRect(const QRectF& rect) override;

private:
    std::shared_ptr<QXContactDataModel> contact_;
    fnd::Observation showNameObservation_;
    fnd::Observation avatarObservation_;
    QString showName_;
    ui::Image avatar_;
    QString status_;
    ui::Image statusIcon_;
};
