/*
 * Builds a row of the file list, fills it from an entry and reports taps on its menu button.
 * Colours are set in one place, which reads the highlight state and the cached flag, so a change
 * of either has to run it again. Texts are set first and placed later: the setters for date and
 * size ask for a layout, and the layout pass measures both texts to put them side by side. A tap
 * is turned into a table row by its position and passed to the table's delegate, which works only
 * after the parent table has been set.
 */
#include "modules/edisc/QXEdiscIndexViewCell.h"

#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXCellLinesView.h"
#include "modules/edisc/QXEdiscManager.h"
#include "modules/edisc/QXEdiscPath.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXCategories/NSString+DateStyle.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Control.h"
#include "platform/ui/Event.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Touch.h"

#include <QDateTime>

namespace {

// Without a theme manager the result is a default-made colour, so callers need no check of their
// own.
ui::Color cellThemeColor(const QString& key)
{
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    return theme ? theme->colorNamed(key) : ui::Color();
}

ui::Image cellThemeImage(const QString& key)
{
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    return theme ? theme->imageNamed(key) : ui::Image();
}

const QString kCellNameColor = QStringLiteral("kQXThemeEdiscCellTextColor");
const QString kCellUncachedNameColor = QStringLiteral("kQXThemeEdiscCellTextUncachedColor");
const QString kCellHighlightedTextColor = QStringLiteral("kQXThemeEdiscCellTextHighlightedColor");
const QString kCellDetailTextColor = QStringLiteral("kQXThemeEdiscCellDetailTextColor");
const QString kCellTopLineColor = QStringLiteral("kQXThemeEdiscCellTopLineColor");
const QString kCellBottomLineColor = QStringLiteral("kQXThemeEdiscCellBottomLineColor");
const QString kCellBackgroundColor = QStringLiteral("kQXThemeEdiscCellBackgroundColor");
const QString kCellHighlightedBackgroundColor = QStringLiteral("kQXThemeEdiscCellHighlightedBackgroundColor");

constexpr qreal kDateSizeGap = 5;
constexpr qreal kMenuButtonFallbackSize = 30;

} // namespace

QXEdiscIndexViewCell::QXEdiscIndexViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    textLabel()->setTag(NameTag);
    textLabel()->setFont(ui::Font::boldSystemFontOfSize(12));
    // A long name keeps its end, the extension, in sight: shortened in its middle.
    textLabel()->setLineBreakMode(ui::LineBreakMode::MiddleTruncation);
    imageView()->setTag(IconTag);
    detailTextLabel()->setTag(SizeTag);
    detailTextLabel()->setFont(ui::Font::systemFontOfSize(12));
    setAccessoryType(ui::TableViewCellAccessoryType::None);

    dateLabel_ = new ui::Label();
    dateLabel_->setTag(DateTag);
    dateLabel_->setFont(ui::Font::systemFontOfSize(12));
    dateLabel_->setTextAlignment(ui::TextAlignment::Right);
    dateLabel_->setBackgroundColor(ui::Color::clearColor());
    contentView()->addSubview(dateLabel_);

    // The line view spans the whole cell and is painted in the row's background colour, so it has
    // to lie behind the labels and the icon.
    cellLinesView_ = new QXCellLinesView(bounds());
    addSubview(cellLinesView_);
    sendSubviewToBack(cellLinesView_);
    // Has to come after both the date label and the line view are made, since it uses their
    // pointers unchecked.
    applyTheme();
}

void QXEdiscIndexViewCell::applyTheme()
{
    cellLinesView_->setTopLineColor(cellThemeColor(kCellTopLineColor));
    cellLinesView_->setBottomLineColor(cellThemeColor(kCellBottomLineColor));
    const ui::Color background = cellThemeColor(isHighlighted() ? kCellHighlightedBackgroundColor : kCellBackgroundColor);
    setBackgroundColor(background);
    // The line view covers the cell's own background, so both take the same colour; otherwise a
    // highlight would stay hidden behind it.
    cellLinesView_->setBackgroundColor(background);
    textLabel()->setTextColor(cellThemeColor(cached_ ? kCellNameColor : kCellUncachedNameColor));
    textLabel()->setHighlightedTextColor(cellThemeColor(kCellHighlightedTextColor));
    for (ui::Label* label : {detailTextLabel(), dateLabel_}) {
        label->setTextColor(cellThemeColor(kCellDetailTextColor));
        label->setHighlightedTextColor(cellThemeColor(kCellHighlightedTextColor));
    }
}

std::shared_ptr<QXThemeManager> QXEdiscIndexViewCell::themeManager() const
{
    return QXAppDelegateServices::sharedThemeManager();
}

QString QXEdiscIndexViewCell::name() { return textLabel()->text(); }
void QXEdiscIndexViewCell::setName(const QString& name) { textLabel()->setText(name); }
QString QXEdiscIndexViewCell::size() { return detailTextLabel()->text(); }
// The widths of size and date are measured from their texts in layoutSubviews, so a new text needs
// a new layout pass. The name is not measured there and its setter asks for none.
void QXEdiscIndexViewCell::setSize(const QString& size) { detailTextLabel()->setText(size); setNeedsLayout(); }
QString QXEdiscIndexViewCell::date() const { return dateLabel_->text(); }
void QXEdiscIndexViewCell::setDate(const QString& date) { dateLabel_->setText(date); setNeedsLayout(); }
ui::Image QXEdiscIndexViewCell::icon() { return imageView()->image(); }
void QXEdiscIndexViewCell::setIcon(const ui::Image& icon) { imageView()->setImage(icon); setNeedsLayout(); }

void QXEdiscIndexViewCell::setCached(bool cached)
{
    cached_ = cached;
    applyTheme();
}

void QXEdiscIndexViewCell::configure(bool folderRow)
{
    if (folderRow) {
        setSize(QString());
        setDate(QString());
    } else {
        setSize(QStringLiteral("-"));
        setDate(QStringLiteral("-"));
        // Splits the line into two equal halves between the margins, until layoutSubviews measures
        // the texts. With a margin of 10 and a width of 320 each half is 150: the size starts at
        // 10 and the date at 160.
        const qreal margin = detailTextLabel()->frame().x();
        const qreal half = (contentView()->bounds().width() - 2 * margin) / 2;
        QRectF sizeFrame = detailTextLabel()->frame();
        sizeFrame.setWidth(half);
        detailTextLabel()->setFrame(sizeFrame);
        dateLabel_->setFrame(QRectF(sizeFrame.x() + half, sizeFrame.y(), half, sizeFrame.height()));
    }
    setIcon(ui::Image());
}

void QXEdiscIndexViewCell::configureWithDictIconProvider(const QVariantMap& entry, QXEdiscManager& iconProvider)
{
    applyTheme();

    const QString displayName = QXEDiscFile::displayName(entry);
    setName(displayName);
    // The icons come from the manager's static provider. The parameter, in spite of its name,
    // serves for show names, the folder mode and the current folder.
    auto& icons = QXEdiscManager::iconProvider();
    // Tested before the folder case, so a link that also counts as a folder is shown as a link.
    if (QXEDiscFile::isSymlink(entry)) {
        setSize(QString());
        setDate(QString());
        setIcon(icons.symlinkIcon());
    } else if (QXEDiscFile::isFolder(entry)) {
        setSize(QString());
        setDate(QString());
        const bool shared = QXEDiscFile::isPublicFolder(entry) || QXEDiscFile::isForFriendsFolder(entry);
        setIcon(shared ? icons.publicFolderIcon() : icons.folderIcon());
    } else {
        // The sender is preferred and the recipient is used only when there is no sender. A
        // partner with a known name is put in front, as in "Mum: photo.jpg"; an unknown one leaves
        // the plain file name.
        QString partner = entry.value(QXEDiscFile::kSenderKey).toString();
        if (partner.isEmpty())
            partner = entry.value(QStringLiteral("recipient")).toString();
        const QString showName = partner.isEmpty() ? QString() : iconProvider.knownShowNameForNumber(partner);
        if (!showName.isEmpty())
            setName(QStringLiteral("%1: %2").arg(showName, displayName));
        setSize(QXEdiscManager::formatSize(QXEDiscFile::fileSize(entry)));
        // A file the service gave no date shows none, rather than the first day of 1970.
        bool dated = false;
        const qint64 seconds = entry.value(QStringLiteral("mod_time")).toLongLong(&dated);
        setDate(dated ? stringWithDateAndStyle(QDateTime::fromSecsSinceEpoch(seconds), 3) : QString());
        setIcon(icons.iconWithFileDict(entry));
    }

    const auto path = QXEDiscFile::path(entry);
    // Any one of three conditions gives the row its menu button. An entry without a path fails the
    // two that look at the path, but can still get the button through the user folder mode.
    const bool inMailFolders = path && (path->isInboxFolderSubtree() || path->isOutboxFolderSubtree());
    const bool ownEditable = iconProvider.folderMode() == QXEdiscFolderModeUser && !QXEDiscFile::isPublicFolder(entry)
        && !QXEDiscFile::isForFriendsFolder(entry);
    // Being in the friends subtree is not enough: the manager must also have a current folder.
    const bool friendsWithFolder = path && path->isFriendsFolderSubtree() && iconProvider.folder().has_value();
    setMenuButtonVisible(inMailFolders || ownEditable || friendsWithFolder);
}

void QXEdiscIndexViewCell::setMenuButtonVisible(bool visible)
{
    if (!visible) {
        // A reused row may still carry the button of its earlier entry, so hiding has to take it
        // away explicitly.
        setAccessoryView(nullptr);
        setAccessoryType(ui::TableViewCellAccessoryType::None);
        return;
    }
    const ui::Image plain = cellThemeImage(QStringLiteral("kQXThemeActionSheetAccessoryButtonImage"));
    auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // A theme without the picture still leaves a button the size of a fingertip.
    button->setFrame(QRectF(QPointF(0, 0), plain ? plain.size() : QSizeF(kMenuButtonFallbackSize, kMenuButtonFallbackSize)));
    button->setImageForState(plain, ui::ControlStateFlag::Normal);
    button->setImageForState(cellThemeImage(QStringLiteral("kQXThemeActionSheetAccessoryButtonSelectedImage")),
                             ui::ControlStateFlag::Highlighted);
    // The handler holds a guarded pointer, which turns null when the cell is destroyed, so a late
    // call does nothing.
    QPointer<QXEdiscIndexViewCell> self(this);
    button->addTargetActionForControlEvents(ui::Target(this), [self](ui::Control* sender, ui::Event* event) {
        if (self)
            self->accessoryButtonTappedWithEvent(static_cast<ui::Button*>(sender), event);
    }, ui::ControlEvent::TouchUpInside);
    setAccessoryView(button);
}

// Finds the row from the touch position at the time of the tap. The cell keeps no index path,
// which would go stale when rows are inserted, removed or reused.
void QXEdiscIndexViewCell::accessoryButtonTappedWithEvent(ui::Button* button, ui::Event* event)
{
    ui::TableView* table = parentTableView_;
    if (!table || !event || !button)
        return;
    const auto touches = event->touchesForView(button);
    // When no touch is credited to the button itself, all touches of the event are used; with none
    // at all there is no position to look up and the tap is dropped.
    const auto touches2 = touches.empty() ? event->allTouches() : touches;
    if (touches2.empty())
        return;
    // The point must be in the table's coordinates, not the button's, because the table looks up
    // rows in its own space. A point outside every row gives an invalid path.
    const ui::IndexPath row = table->indexPathForRowAtPoint(touches2.front()->locationInView(table));
    if (!row.isValid())
        return;
    // The table does not keep its delegate alive, so the locked pointer holds it for the length of
    // the call.
    if (const auto delegate = table->delegate().lock())
        delegate->tableViewAccessoryButtonTappedForRowWithIndexPath(table, row);
}

void QXEdiscIndexViewCell::setHighlightedAnimated(bool highlighted, bool animated)
{
    // The base class goes first because applyTheme reads isHighlighted() to choose the background.
    ui::TableViewCell::setHighlightedAnimated(highlighted, animated);
    applyTheme();
    textLabel()->setHighlighted(highlighted);
    detailTextLabel()->setHighlighted(highlighted);
    dateLabel_->setHighlighted(highlighted);
}

void QXEdiscIndexViewCell::setSelectedAnimated(bool selected, bool animated)
{
    // Selection changes none of the theme colours here; they follow the highlight alone.
    ui::TableViewCell::setSelectedAnimated(selected, animated);
}

void QXEdiscIndexViewCell::layoutSubviews()
{
    // The base layout has to run first: the detail label's frame is read below as the start of the
    // line and then moved to the right. Starting from the moved frame would push the texts further
    // along with each pass.
    ui::TableViewCell::layoutSubviews();
    cellLinesView_->setFrame(bounds());
    sendSubviewToBack(cellLinesView_);
    const QRectF line = detailTextLabel()->frame();
    const qreal height = detailTextLabel()->font().lineHeight();
    const qreal dateWidth = ui::sizeWithFont(dateLabel_->text(), dateLabel_->font()).width();
    dateLabel_->setFrame(QRectF(line.x(), line.y(), dateWidth, height));
    const qreal sizeWidth = ui::sizeWithFont(detailTextLabel()->text(), detailTextLabel()->font()).width();
    // The size follows the date after the gap: with the line at 60 and a date 70 wide it starts at
    // 60 + 70 + 5 = 135.
    detailTextLabel()->setFrame(QRectF(line.x() + dateWidth + kDateSizeGap, line.y(), sizeWidth, height));
}
