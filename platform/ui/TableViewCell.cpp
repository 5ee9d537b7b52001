/*
 * Builds, lays out and paints one table row. Apart from the content view, the parts are made by
 * their getters on first use, while layout reads the raw pointers, so a part nobody asked for is
 * never created there. Setters store state and request layout or redraw; layoutSubviews then
 * divides the row's width between edit control, indentation, content and accessory or delete
 * button, and drawRect paints the separator or the grouped box. The table pushes its look in
 * through setTableAppearance, and taps travel back to whichever TableView encloses the cell at
 * that moment.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/TableView.h"

#include <QPainterPath>

namespace ui {

namespace {

// The standard accessories, drawn once at the screen's scale.
Image accessoryImage(TableViewCellAccessoryType type)
{
    // One slot per picture, filled on first use and kept for the life of the program. Every type
    // other than the chevron and the checkmark lands in the detail slot, so a new type needs its
    // own slot, size and drawing branch, and None has to be turned away by the caller, as
    // updateAccessory does.
    static Image chevron, check, detail;
    Image* slot = type == TableViewCellAccessoryType::DisclosureIndicator ? &chevron
                  : type == TableViewCellAccessoryType::Checkmark         ? &check
                                                                          : &detail;
    if (*slot)
        return *slot;
    const QSizeF size = type == TableViewCellAccessoryType::DetailDisclosureButton ? QSizeF(29, 31)
                        : type == TableViewCellAccessoryType::Checkmark            ? QSizeF(14, 14)
                                                                                   : QSizeF(10, 14);
    // The context opened here stays current until the matching end call, and the image has to be
    // taken before that call. An early return between the two would leave later drawing aimed at
    // this context.
    graphicsBeginImageContextWithOptions(size, false, 0);
    QPainter* p = graphicsGetCurrentContext();
    p->setRenderHint(QPainter::Antialiasing);
    if (type == TableViewCellAccessoryType::DisclosureIndicator) {
        p->setPen(QPen(QColor(128, 128, 128), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p->drawPolyline(QPolygonF({QPointF(2, 2), QPointF(7.5, 7), QPointF(2, 12)}));
    } else if (type == TableViewCellAccessoryType::Checkmark) {
        p->setPen(QPen(QColor(50, 79, 133), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->drawPolyline(QPolygonF({QPointF(1.5, 7.5), QPointF(5.5, 12), QPointF(12.5, 2)}));
    } else {
        // The disc spans 4.5 to 24.5 across and 5.5 to 25.5 down, so its centre (14.5, 15.5) is
        // that of the 29 by 31 image, and the chevron is centred on the same point. The margin
        // around it counts as part of the button, which updateAccessory sizes from this image.
        p->setPen(QPen(Qt::white, 2));
        p->setBrush(QColor(36, 112, 216));
        p->drawEllipse(QRectF(4.5, 5.5, 20, 20));
        p->setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p->drawPolyline(QPolygonF({QPointF(12.5, 10.5), QPointF(16.5, 15.5), QPointF(12.5, 20.5)}));
    }
    *slot = graphicsGetImageFromCurrentImageContext();
    graphicsEndImageContext();
    return *slot;
}

constexpr qreal kValueGap = 14;

// The label is not opaque, so the row's normal or selected background shows behind the text, and
// its text turns white when updateSelectionAppearance highlights it. The caller has to add the new
// label to a view.
Label* makeCellLabel(const Font& font, const Color& color)
{
    auto* label = new Label();
    label->setFont(font);
    label->setTextColor(color);
    label->setHighlightedTextColor(Color::whiteColor());
    label->setBackgroundColor(Color());
    label->setOpaque(false);
    return label;
}

} // namespace

// The 320 by 44 frame is only a starting size. The appearance and its generation number are stored
// together, so followAppearance can later tell that the copy is out of date. The content view
// exists from here on, which lets the getters and layout use it without a null check.
TableViewCell::TableViewCell(TableViewCellStyle style, const QString& reuseIdentifier)
    : View(QRectF(0, 0, 320, 44)), style_(style), reuseIdentifier_(reuseIdentifier),
      appearance_(Appearance::current()), appearanceGeneration_(Appearance::generation())
{
    setBackgroundColor(appearance_.cellBackground);
    contentView_ = new View(bounds());
    contentView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(contentView_);
    separatorColor_ = appearance_.separator;
}

TableViewCell::~TableViewCell() = default;

namespace {

// Walks the tree parent first, in subview order. A hidden view drops its whole subtree, so a label
// inside a hidden container does not count even if the label itself is not hidden.
void collectTexts(const View* view, QStringList& texts)
{
    if (view->isHidden())
        return;
    if (const auto* label = dynamic_cast<const Label*>(view); label && !label->text().isEmpty())
        texts << label->text();
    for (const View* subview : view->subviews())
        collectTexts(subview, texts);
}

} // namespace

// An identity that is unset or does not convert to text gives an empty result, which shownItem
// takes as a sign to fall back on the texts.
QString TableViewCell::shownItemOfRow(const QVariant& identity)
{
    const QString text = identity.toString();
    return text.isEmpty() ? QString() : QStringLiteral("row:") + text;
}

QString TableViewCell::shownItem() const
{
    if (QString row = shownItemOfRow(rowIdentity_); !row.isEmpty())
        return row;
    // Uses the same prefix as shownItemOfRow, so a cell without an identity gives the same string
    // as a row whose identity is those texts.
    if (const QString texts = shownTexts(); !texts.isEmpty())
        return QStringLiteral("row:") + texts;
    // The address tells apart cells that show nothing, but only while they exist: a later cell may
    // be given the same address.
    return QStringLiteral("cell@%1").arg(quintptr(this), 0, 16);
}

QString TableViewCell::shownTexts() const
{
    QStringList texts;
    collectTexts(this, texts);
    if (texts.isEmpty())
        return {};
    // The control character keeps the boundaries between texts: "ab" and "c" give a different
    // string from "a" and "bc", which a plain join would make equal. The reuse identifier in front
    // separates cells of different kinds that show the same texts.
    return reuseIdentifier_ + QLatin1Char(':') + texts.join(QChar(0x1e));
}

TableView* TableViewCell::tableView() const
{
    // The search starts at the parent and stops at the nearest table, however many views lie
    // between. It gives null for a cell outside any table, which is why the button handlers test
    // the result.
    for (View* v = superview(); v; v = v->superview())
        if (auto* table = dynamic_cast<TableView*>(v))
            return table;
    return nullptr;
}

void TableViewCell::prepareForReuse()
{
    // Leaving an editing state goes through the two virtual calls, so a subclass that reacts to
    // them can undo its own changes too. A cell already in the default state skips them and the
    // immediate layout they cause.
    if (stateMask_ != TableViewCellStateDefaultMask) {
        willTransitionToState(TableViewCellStateDefaultMask);
        didTransitionToState(TableViewCellStateDefaultMask);
    }
    // Both flags are cleared before the one update, so the row does not pass through a
    // half-cleared look. Writing them directly also bypasses the virtual setters, so overrides of
    // those are not called here.
    highlighted_ = false;
    selected_ = false;
    updateSelectionAppearance();
}

// Calling this creates the label if there is none yet, so code that only wants to know whether a
// title exists should test textLabel_. The font depends on the style, and the new label gets its
// frame at the next layout.
Label* TableViewCell::textLabel()
{
    if (!textLabel_) {
        Font font = Font::boldSystemFontOfSize(20);
        Color color = appearance_.text;
        switch (style_) {
        case TableViewCellStyle::Subtitle:
            font = Font::boldSystemFontOfSize(18);
            break;
        case TableViewCellStyle::Value1:
            font = Font::boldSystemFontOfSize(17);
            break;
        case TableViewCellStyle::Value2:
            font = Font::boldSystemFontOfSize(12);
            // Value2 swaps the roles of the two labels: the title is the small caption in the
            // value colour, and detailTextLabel gives the detail the main text colour.
            color = appearance_.valueText;
            break;
        case TableViewCellStyle::Default:
            break;
        }
        textLabel_ = makeCellLabel(font, color);
        if (style_ == TableViewCellStyle::Value2)
            textLabel_->setTextAlignment(TextAlignment::Right);
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

// Returns null for the Default style, which has no second label, so callers that don't know the
// style must check.
Label* TableViewCell::detailTextLabel()
{
    if (style_ == TableViewCellStyle::Default)
        return nullptr;
    if (!detailTextLabel_) {
        Font font = Font::systemFontOfSize(14);
        Color color = appearance_.detailText;
        if (style_ == TableViewCellStyle::Value1) {
            font = Font::systemFontOfSize(17);
            color = appearance_.valueText;
        } else if (style_ == TableViewCellStyle::Value2) {
            font = Font::boldSystemFontOfSize(15);
            color = appearance_.text;
        }
        detailTextLabel_ = makeCellLabel(font, color);
        if (style_ == TableViewCellStyle::Value1)
            detailTextLabel_->setTextAlignment(TextAlignment::Right);
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

// Returns null for Value2, whose layout has two fixed columns and no place for an image. For other
// styles the view goes in at index 0, behind the labels.
ImageView* TableViewCell::imageView()
{
    if (style_ == TableViewCellStyle::Value2)
        return nullptr;
    if (!imageView_) {
        imageView_ = new ImageView();
        imageView_->setContentMode(ContentMode::Center);
        contentView_->insertSubviewAtIndex(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setBackgroundView(View* view)
{
    // The view's own frame is not kept: layout stretches it over the row's area, inside the
    // grouped inset and above the separator.
    if (!replaceOwnedSubview(backgroundView_, view, true))
        return;
    setNeedsLayout();
}

// Makes the standard fill on demand, hidden and directly below the content view so that labels
// stay on top of it. A row that is never highlighted or selected does not pay for it unless
// someone calls this getter.
View* TableViewCell::selectedBackgroundView()
{
    if (!selectedBackgroundView_) {
        selectedBackgroundView_ = new View();
        selectedBackgroundView_->setBackgroundColor(selectionStyle_ == TableViewCellSelectionStyle::Gray
                                                        ? Color::rgb255(171, 171, 171)
                                                        : Color::rgb255(4, 112, 226));
        selectedBackgroundView_->setHidden(true);
        insertSubviewBelowSubview(selectedBackgroundView_, contentView_);
        setNeedsLayout();
    }
    return selectedBackgroundView_;
}

void TableViewCell::setSelectedBackgroundView(View* view)
{
    // Without this test, passing the current view again would delete it and then install the dead
    // pointer. The cell owns the view it is given and deletes it when another replaces it; after
    // null, the next highlight builds the standard one again.
    if (view == selectedBackgroundView_)
        return;
    delete selectedBackgroundView_;
    selectedBackgroundView_ = view;
    if (view) {
        view->setHidden(!(selected_ || highlighted_));
        insertSubviewBelowSubview(view, contentView_);
    }
    setNeedsLayout();
}

void TableViewCell::setSelectedAnimated(bool selected, bool)
{
    selected_ = selected;
    updateSelectionAppearance();
}

void TableViewCell::setHighlightedAnimated(bool highlighted, bool)
{
    highlighted_ = highlighted;
    updateSelectionAppearance();
}

void TableViewCell::updateSelectionAppearance()
{
    // Selection and highlight share one look, so clearing one flag leaves the row lit while the
    // other is still set.
    const bool on = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (on || selectedBackgroundView_) {
        View* view = selectedBackgroundView();
        // The view may have been built while the style was still Blue. A fill equal to the
        // standard blue is taken for the default and turned gray; any other colour is left as it
        // is.
        if (selectionStyle_ == TableViewCellSelectionStyle::Gray && view->backgroundColor() == Color::rgb255(4, 112, 226))
            view->setBackgroundColor(Color::rgb255(171, 171, 171));
        view->setHidden(!on);
    }
    // The fields are read here rather than the getters, which would create empty labels just to
    // highlight them.
    for (Label* label : {textLabel_, detailTextLabel_})
        if (label)
            label->setHighlighted(on);
    if (imageView_)
        imageView_->setHighlighted(on);
    setNeedsDisplay();
}

void TableViewCell::setEditingAnimated(bool editing, bool)
{
    if (editing == editing_)
        return;
    editing_ = editing;
    updateAccessory();
    setNeedsLayout();
}

// The state is a set of bits, each deciding one control: a set bit creates the control if needed
// and shows it, and a clear bit hides it only if it exists. This is the one place in the class
// that writes stateMask_, so an override that skips the base leaves showingDeleteConfirmation and
// the editing indent at the old state. Layout runs before returning, so the new frames are in
// place by then.
void TableViewCell::willTransitionToState(unsigned state)
{
    stateMask_ = state;
    if (state & TableViewCellStateShowingEditControlMask)
        editControl()->setHidden(false);
    else if (editControl_)
        editControl_->setHidden(true);
    if (state & TableViewCellStateShowingDeleteConfirmationMask)
        deleteConfirmationButton()->setHidden(false);
    else if (deleteButton_)
        deleteButton_->setHidden(true);
    updateAccessory();
    setNeedsLayout();
    layoutIfNeeded();
}

void TableViewCell::didTransitionToState(unsigned) {}

Button* TableViewCell::deleteConfirmationButton()
{
    if (!deleteButton_) {
        deleteButton_ = new Button(QRectF(0, 0, 64, 30));
        deleteButton_->setBackgroundColor(Color::rgb255(203, 29, 33));
        deleteButton_->layer()->setCornerRadius(5);
        deleteButton_->titleLabel()->setFont(Font::boldSystemFontOfSize(14));
        deleteButton_->setTitleForState(deleteTitle_.isEmpty() ? QStringLiteral("Usuń") : deleteTitle_,
                                        ControlStateFlag::Normal);
        // Starts hidden because asking for the button is not the same as showing it;
        // willTransitionToState reveals it, and layout treats a visible button as a confirmation
        // in progress.
        deleteButton_->setHidden(true);
        // The guarded pointer becomes null when the cell is destroyed, so a late event does
        // nothing. The table is looked up at the tap, not captured, since the cell may have been
        // moved or removed since the button was made.
        QPointer<TableViewCell> self(this);
        deleteButton_->addTargetActionForControlEvents(this, [self](Control*, Event*) {
            if (!self)
                return;
            if (TableView* table = self->tableView())
                table->cellDeleteConfirmed(self);
        }, ControlEvent::TouchUpInside);
        addSubview(deleteButton_);
    }
    return deleteButton_;
}

Button* TableViewCell::editControl()
{
    if (!editControl_) {
        editControl_ = new Button(QRectF(0, 0, 22, 22));
        editControl_->setBackgroundColor(Color::rgb255(203, 29, 33));
        // Half of the 22 point side, which makes the square button a circle; layout sets the same
        // size, so the two have to change together.
        editControl_->layer()->setCornerRadius(11);
        editControl_->layer()->setBorderWidth(2);
        editControl_->layer()->setBorderColor(Color::whiteColor());
        editControl_->titleLabel()->setFont(Font::boldSystemFontOfSize(18));
        editControl_->setTitleForState(QStringLiteral("−"), ControlStateFlag::Normal);
        editControl_->setHidden(true);
        QPointer<TableViewCell> self(this);
        editControl_->addTargetActionForControlEvents(this, [self](Control*, Event*) {
            if (!self)
                return;
            if (TableView* table = self->tableView())
                table->cellEditControlTapped(self);
        }, ControlEvent::TouchUpInside);
        addSubview(editControl_);
    }
    return editControl_;
}

void TableViewCell::setDeleteTitle(const QString& title)
{
    // The title is kept even when no button exists, since deleteConfirmationButton reads it on
    // creation. The fallback for an empty title is spelled out in both places and must stay the
    // same in both.
    deleteTitle_ = title;
    if (deleteButton_)
        deleteButton_->setTitleForState(title.isEmpty() ? QStringLiteral("Usuń") : title, ControlStateFlag::Normal);
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type)
{
    if (type == accessoryType_)
        return;
    accessoryType_ = type;
    updateAccessory();
}

void TableViewCell::setEditingAccessoryType(TableViewCellAccessoryType type)
{
    editingAccessoryType_ = type;
    updateAccessory();
}

void TableViewCell::setAccessoryView(View* view)
{
    if (!replaceOwnedSubview(accessoryView_, view))
        return;
    updateAccessory();
}

// Rebuilds the standard accessory from scratch on each call. A view set through setAccessoryView
// wins over both accessory types, editing or not. The pointer is cleared right after the delete
// because the None and custom view cases return early, and layout would otherwise use a deleted
// view.
void TableViewCell::updateAccessory()
{
    const TableViewCellAccessoryType type = editing_ ? editingAccessoryType_ : accessoryType_;
    delete standardAccessory_;
    standardAccessory_ = nullptr;
    if (accessoryView_ || type == TableViewCellAccessoryType::None) {
        setNeedsLayout();
        return;
    }
    // Only this type becomes a button that reports taps to the table; the others are plain images.
    if (type == TableViewCellAccessoryType::DetailDisclosureButton) {
        auto* button = new Button(QRectF(QPointF(0, 0), accessoryImage(type).size()));
        button->setImageForState(accessoryImage(type), ControlStateFlag::Normal);
        QPointer<TableViewCell> self(this);
        button->addTargetActionForControlEvents(this, [self](Control*, Event*) {
            if (!self)
                return;
            if (TableView* table = self->tableView())
                table->cellAccessoryTapped(self);
        }, ControlEvent::TouchUpInside);
        standardAccessory_ = button;
    } else {
        standardAccessory_ = new ImageView(accessoryImage(type));
    }
    addSubview(standardAccessory_);
    setNeedsLayout();
}

void TableViewCell::setTableAppearance(TableViewStyle style, TableViewCellSeparatorStyle separator, const Color& separatorColor,
                                       GroupPosition position)
{
    // Has to come first: it moves a default background to the current appearance, and the grouped
    // test below compares with that same appearance. In the other order, a row still holding the
    // old default colour could be missed.
    followAppearance();
    // Compared before the fields are overwritten, so that a table repeating the same values for a
    // row causes no new layout or drawing.
    const bool changed = style != tableStyle_ || separator != separatorStyle_ || separatorColor != separatorColor_
                         || position != groupPosition_;
    // A grouped row draws its own box: the background a plain row has by default stays clear.
    if (style != tableStyle_ && style == TableViewStyle::Grouped && backgroundColor() == appearance_.cellBackground)
        setBackgroundColor(Color::clearColor());
    tableStyle_ = style;
    separatorStyle_ = separator;
    separatorColor_ = separatorColor;
    groupPosition_ = position;
    if (changed) {
        setNeedsLayout();
        setNeedsDisplay();
    }
}

void TableViewCell::followAppearance()
{
    if (appearanceGeneration_ == Appearance::generation())
        return;
    // The old values are needed after the switch, since a colour counts as standard only if it
    // equals what the previous appearance gave.
    const Appearance was = appearance_;
    appearance_ = Appearance::current();
    appearanceGeneration_ = Appearance::generation();
    if (backgroundColor() == was.cellBackground)
        setBackgroundColor(appearance_.cellBackground);
    // Each standard colour moves to its new value; a colour the screen chose stays.
    const auto follow = [&](Label* label) {
        // The chain moves a label at most once. With separate tests, a label just given the new
        // text colour could match the old detail colour and be changed a second time.
        if (!label)
            return;
        if (label->textColor() == was.text)
            label->setTextColor(appearance_.text);
        else if (label->textColor() == was.detailText)
            label->setTextColor(appearance_.detailText);
        else if (label->textColor() == was.valueText)
            label->setTextColor(appearance_.valueText);
    };
    follow(textLabel_);
    follow(detailTextLabel_);
    setNeedsDisplay();
}

void TableViewCell::layoutSubviews()
{
    const QRectF b = bounds();
    const qreal inset = tableStyle_ == TableViewStyle::Grouped ? 10 : 0;
    const qreal separator = tableStyle_ == TableViewStyle::Plain && separatorStyle_ != TableViewCellSeparatorStyle::None ? 1 : 0;
    // The part of the row the other frames are measured from. A plain 320 by 44 row with a
    // separator gives 320 by 43, leaving the last line for drawRect; a grouped one gives 300 by
    // 44, starting at 10.
    const QRectF area(b.x() + inset, b.y(), b.width() - 2 * inset, b.height() - separator);
    qreal left = area.left();
    qreal right = area.right();

    if (editControl_ && !editControl_->isHidden()) {
        editControl_->setFrame(QRectF(left + 8, std::round(area.center().y() - 11), 22, 22));
    }
    // The control takes 8 to 30, so moving the content by 38 leaves 8 points on each side of it.
    // Indentation adds to that: level 2 at width 10 starts the content at 58. With
    // shouldIndentWhileEditing_ off, the control still shows but the content does not make room
    // for it.
    if ((stateMask_ & TableViewCellStateShowingEditControlMask) && shouldIndentWhileEditing_)
        left += 38;
    left += indentationLevel_ * indentationWidth_;

    // The delete button takes the accessory's place while it shows.
    View* accessory = accessoryView_ ? accessoryView_ : standardAccessory_;
    const bool confirmingDelete = deleteButton_ && !deleteButton_->isHidden();
    if (accessory)
        accessory->setHidden(confirmingDelete);
    if (confirmingDelete) {
        QSizeF size = deleteButton_->sizeThatFits(QSizeF());
        // Adds 10 points on each side of the title, but never goes below 64: a fitted width of 40
        // gives 64, and one of 60 gives 80. In a 320 wide plain row the latter sits at 230 and the
        // content ends at 225.
        size = QSizeF(std::max<qreal>(64, size.width() + 20), 30);
        deleteButton_->setFrame(QRectF(right - 10 - size.width(), std::round(area.center().y() - 15), size.width(), 30));
        right = deleteButton_->frame().left() - 5;
    } else if (accessory) {
        // A custom accessory keeps its own size and is only moved. In the plain row above, a 10 by
        // 14 chevron lands at x 300, y 15, and the content ends at 295.
        const QSizeF size = accessory->frame().size();
        accessory->setFrame(QRectF(right - 10 - size.width(), std::round(area.center().y() - size.height() / 2), size.width(),
                                   size.height()));
        right = accessory->frame().left() - 5;
    }
    contentView_->setFrame(QRectF(left, area.top(), std::max<qreal>(0, right - left), area.height()));
    if (backgroundView_)
        backgroundView_->setFrame(area);
    if (selectedBackgroundView_)
        selectedBackgroundView_->setFrame(area);

    // Read after the content frame is set, because the labels and image are placed in the content
    // view's own coordinates, starting at 0 whatever the indentation.
    const QRectF cb = contentView_->bounds();
    qreal x = 10;
    if (imageView_ && imageView_->image()) {
        const QSizeF size = imageView_->image().size();
        // The frame is 10 points wider than the image, which centring turns into 5 on each side. A
        // 29 wide image gives a frame ending at 39 and text starting at 44.
        imageView_->setFrame(QRectF(0, std::round((cb.height() - size.height()) / 2), size.width() + 10, size.height()));
        x = imageView_->frame().right() + 5;
    }
    const qreal width = std::max<qreal>(0, cb.width() - x - 10);
    switch (style_) {
    case TableViewCellStyle::Default:
        if (textLabel_)
            textLabel_->setFrame(QRectF(x, 0, width, cb.height()));
        break;
    case TableViewCellStyle::Subtitle: {
        const qreal th = textLabel_ ? textLabel_->font().lineHeight() : 0;
        // An empty detail takes no height, so the title is centred alone. With 43 points, a title
        // line of 22 and a detail line of 18, top is 1.5 rounded to 2, and the detail starts at
        // 24.
        const qreal dh = detailTextLabel_ && !detailTextLabel_->text().isEmpty() ? detailTextLabel_->font().lineHeight() : 0;
        const qreal top = std::round((cb.height() - th - dh) / 2);
        if (textLabel_)
            textLabel_->setFrame(QRectF(x, top, width, th));
        if (detailTextLabel_)
            detailTextLabel_->setFrame(QRectF(x, top + th, width, dh));
        break;
    }
    case TableViewCellStyle::Value1: {
        // The value is measured first and the title gets the rest, so a long value can squeeze the
        // title to nothing. In a 295 wide content view without image, width is 275; a value of 60
        // starts at 225, and the title gets 201, ending at 211, 14 points before it.
        const qreal detailWidth = detailTextLabel_ ? std::min(width, detailTextLabel_->sizeThatFits(QSizeF()).width()) : 0;
        if (detailTextLabel_)
            detailTextLabel_->setFrame(QRectF(cb.width() - 10 - detailWidth, 0, detailWidth, cb.height()));
        // A clear gap between the title and the value: a title that fills its width (shrunk to
        // fit) must not read as one word with the value.
        if (textLabel_)
            textLabel_->setFrame(QRectF(x, 0, std::max<qreal>(0, width - detailWidth - kValueGap), cb.height()));
        break;
    }
    case TableViewCellStyle::Value2:
        // Fixed columns line up from row to row whatever the texts: the title fills 10 to 77 and
        // the detail runs from 83 to 10 points before the right edge, hence the 93.
        if (textLabel_)
            textLabel_->setFrame(QRectF(10, 0, 67, cb.height()));
        if (detailTextLabel_)
            detailTextLabel_->setFrame(QRectF(83, 0, std::max<qreal>(0, cb.width() - 93), cb.height()));
        break;
    }
}

void TableViewCell::drawRect(const QRectF&)
{
    QPainter* p = graphicsGetCurrentContext();
    if (!p)
        return;
    const QRectF b = bounds();
    if (tableStyle_ == TableViewStyle::Plain) {
        // Fills the one-point strip that layoutSubviews left free under the content; both test the
        // same style, so they have to change together.
        if (separatorStyle_ != TableViewCellSeparatorStyle::None && separatorColor_.isValid())
            p->fillRect(QRectF(b.left(), b.bottom() - 1, b.width(), 1), separatorColor_.brush());
        return;
    }
    // A grouped row: part of a rounded white box, with a line between rows.
    const QRectF box = b.adjusted(9.5, 0.5, -9.5, -0.5);
    const qreal r = 10;
    const bool roundTop = groupPosition_ == GroupPosition::Top || groupPosition_ == GroupPosition::Single;
    const bool roundBottom = groupPosition_ == GroupPosition::Bottom || groupPosition_ == GroupPosition::Single;
    QPainterPath path;
    // The outline runs clockwise from the left edge. A square corner uses 0 in place of the radius
    // and skips its curve, so the lines meet in the corner itself; a Middle row becomes a plain
    // rectangle.
    path.moveTo(box.left(), box.top() + (roundTop ? r : 0));
    if (roundTop)
        path.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
    path.lineTo(box.right() - (roundTop ? r : 0), box.top());
    if (roundTop)
        path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
    path.lineTo(box.right(), box.bottom() - (roundBottom ? r : 0));
    if (roundBottom)
        path.quadTo(box.bottomRight(), QPointF(box.right() - r, box.bottom()));
    path.lineTo(box.left() + (roundBottom ? r : 0), box.bottom());
    if (roundBottom)
        path.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - r));
    path.closeSubpath();
    // The painter is shared with whatever draws next, so its pen and brush are put back
    // afterwards. The fill goes first, as it would otherwise cover the inner half of the border.
    p->save();
    p->fillPath(path, appearance_.groupedCellFill.brush());
    p->setPen(QPen(appearance_.groupedCellBorder.brush(), 1));
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    p->restore();
}

} // namespace ui
