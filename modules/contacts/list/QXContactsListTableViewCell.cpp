/*
 * Shows one contact as a painted name and picture and follows both while the contact is set.
 * setContact copies the current values and then observes them; each change goes through the same
 * setters, which ask for a drawing. drawContentRect paints only from the values kept in the cell,
 * never from the contact.
 */
#include "modules/contacts/list/QXContactsListTableViewCell.h"

#include "modules/contacts/QXContactDataModel.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/StringDrawing.h"

#include <QPainter>
#include <QPointer>

namespace {

ui::Image imageOf(const QImage& bitmap)
{
    return bitmap.isNull() ? ui::Image() : ui::Image(bitmap);
}

} // namespace

QXContactsListTableViewCell::QXContactsListTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : QXTableViewCell(style, reuseIdentifier)
{
    setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
    setOpaque(true);
}

// The observations end first because a QPointer to this cell is cleared only when the base
// destructors run; until then a change could still reach a half-destroyed cell.
QXContactsListTableViewCell::~QXContactsListTableViewCell()
{
    showNameObservation_.reset();
    avatarObservation_.reset();
}

// Setting the same contact again does nothing. The old observations end before the contact is
// replaced, so a reused row gets no changes from its former contact. A null contact ends the
// following and leaves the last name and picture in place.
void QXContactsListTableViewCell::setContact(const std::shared_ptr<QXContactDataModel>& contact)
{
    if (contact == contact_)
        return;
    showNameObservation_.reset();
    avatarObservation_.reset();
    contact_ = contact;
    if (!contact_)
        return;
    setShowName(contact_->showName());
    setAvatar(imageOf(contact_->avatar()));
    QPointer<QXContactsListTableViewCell> self(this);
    // The callback reads the contact's current name instead of the reported change, and checks
    // that both the cell and its contact still exist.
    showNameObservation_ = contact_->observe(QStringLiteral("showName"), {}, [self](const fnd::KeyValueChange&) {
        if (self && self->contact_)
            self->setShowName(self->contact_->showName());
    });
    avatarObservation_ = contact_->observe(QStringLiteral("avatar"), {}, [self](const fnd::KeyValueChange&) {
        if (self && self->contact_)
            self->setAvatar(imageOf(self->contact_->avatar()));
    });
}

void QXContactsListTableViewCell::setShowName(const QString& showName)
{
    if (showName == showName_)
        return;
    showName_ = showName;
    setNeedsDisplay();
}

// Only empty over empty is skipped; other pictures are not compared, so setting the same one again
// redraws.
void QXContactsListTableViewCell::setAvatar(const ui::Image& avatar)
{
    if (avatar.isNull() && avatar_.isNull())
        return;
    avatar_ = avatar;
    setNeedsDisplay();
}

void QXContactsListTableViewCell::drawContentRect(const QRectF& rect)
{
    QPainter* painter = ui::graphicsGetCurrentContext();
    if (!painter)
        return;
    painter->save();
    // Source mode replaces the old pixels with transparent ones; in the usual SourceOver mode a
    // transparent fill would change nothing. That mode has to return before the text and picture
    // are blended in.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(rect, Qt::transparent);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    ui::Color::blackColor().setFill();
    // Half of the 15-point font is taken off the middle to centre the name: a height of 44 gives
    // 14.5.
    ui::drawAtPointForWidthWithFontLineBreakMode(showName_, QPointF(78, frame().height() * 0.5 - 7.5), 170,
                                                 ui::Font::systemFontOfSize(15), ui::LineBreakMode::TailTruncation);
    if (!avatar_.isNull())
        avatar_.drawAtPoint(QPointF(0, 0));
    painter->restore();
}
