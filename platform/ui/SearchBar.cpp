/*
 * Puts a search bar together from a text field over a drawn background, with a prompt, a cancel
 * button and a scope bar that are made when first needed and afterwards hidden rather than
 * removed. The field's events pass through FieldDelegate or an EditingChanged action to the bar's
 * own weakly held delegate. Setters that show or hide a part ask for layout, and layoutSubviews
 * stacks the visible parts from the top. Focus requests go straight to the field.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/BarItemButton.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"

#include <QPointer>

namespace ui {

namespace {

constexpr qreal kBarHeight = 44;
constexpr qreal kPromptHeight = 30;

Image magnifierImage()
{
    // Drawn on the first call and kept, so later calls and other bars share one image.
    static Image image;
    if (image)
        return image;
    graphicsBeginImageContextWithOptions(QSizeF(28, 15), false, 0);
    QPainter* p = graphicsGetCurrentContext();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(QColor(128, 128, 128), 2));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(QRectF(9, 1.5, 9, 9));
    p->setPen(QPen(QColor(128, 128, 128), 2.5, Qt::SolidLine, Qt::RoundCap));
    p->drawLine(QPointF(16.5, 9.5), QPointF(20.5, 13.5));
    // The image must be taken while its context is still current, before the context is ended.
    image = graphicsGetImageFromCurrentImageContext();
    graphicsEndImageContext();
    return image;
}

} // namespace

// The bar speaks for its field: the field's delegate questions become the bar's.
class SearchBar::FieldDelegate : public TextFieldDelegate {
public:
    explicit FieldDelegate(SearchBar* owner) : owner_(owner) {}
    bool textFieldShouldBeginEditing(TextField*) override
    {
        auto d = owner_ ? owner_->delegate_.lock() : nullptr;
        // Without a bar or a delegate the answer is yes, so the field stays usable on its own. The
        // other yes-or-no questions below follow the same rule.
        return !d || d->searchBarShouldBeginEditing(owner_);
    }
    void textFieldDidBeginEditing(TextField*) override
    {
        if (auto d = owner_ ? owner_->delegate_.lock() : nullptr)
            d->searchBarTextDidBeginEditing(owner_);
    }
    bool textFieldShouldEndEditing(TextField*) override
    {
        auto d = owner_ ? owner_->delegate_.lock() : nullptr;
        return !d || d->searchBarShouldEndEditing(owner_);
    }
    void textFieldDidEndEditing(TextField*) override
    {
        if (auto d = owner_ ? owner_->delegate_.lock() : nullptr)
            d->searchBarTextDidEndEditing(owner_);
    }
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField*, const Range& range, const QString& text) override
    {
        auto d = owner_ ? owner_->delegate_.lock() : nullptr;
        return !d || d->searchBarShouldChangeTextInRangeReplacementText(owner_, range, text);
    }
    bool textFieldShouldReturn(TextField*) override
    {
        if (auto d = owner_ ? owner_->delegate_.lock() : nullptr)
            d->searchBarSearchButtonClicked(owner_);
        // The answer is yes whether or not a delegate was there to hear of the search.
        return true;
    }
    // Escape gives the search up as the bar's cancel button does.
    void textFieldEscapeKeyPressed(TextField*) override
    {
        if (auto d = owner_ ? owner_->delegate_.lock() : nullptr)
            d->searchBarCancelButtonClicked(owner_);
    }
    // A plain back pointer, set to null by the bar's destructor; every method checks it, since
    // this shared object may still be called after the bar is gone.
    SearchBar* owner_;
};

SearchBar::SearchBar(const QRectF& frame) : View(frame)
{
    setAutoresizingMask(FlexibleWidth);
    background_ = new ImageView();
    background_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Added before the field so that it lies behind it.
    addSubview(background_);
    field_ = new TextField();
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setFont(Font::systemFontOfSize(14));
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setContentVerticalAlignment(ControlContentVerticalAlignment::Center);
    field_->layer()->setCornerRadius(15);
    searchIcon_ = new ImageView(magnifierImage());
    field_->setLeftView(searchIcon_);
    field_->setLeftViewMode(TextFieldViewMode::Always);
    setAutocorrectionType(TextAutocorrectionType::No);
    setAutocapitalizationType(TextAutocapitalizationType::None);
    addSubview(field_);
    fieldDelegate_ = std::make_shared<FieldDelegate>(this);
    field_->setDelegate(fieldDelegate_);
    QPointer<SearchBar> self(this);
    // Typing reaches the bar by this action, while the begin, end and return events come through
    // the delegate object.
    field_->addTargetActionForControlEvents(this, [self](Control*, Event*) {
        if (self)
            self->fieldTextChanged();
    }, ControlEvent::EditingChanged);
    updateBackground();
}

SearchBar::~SearchBar()
{
    fieldDelegate_->owner_ = nullptr;
}

QString SearchBar::text() const
{
    return field_->text();
}

void SearchBar::setText(const QString& text)
{
    // Setting the same text is silent. This also stops a delegate that writes the text back
    // unchanged from searchBarTextDidChange from looping.
    if (text == field_->text())
        return;
    willChangeValueForKey(QStringLiteral("text"));
    field_->setText(text);
    didChangeValueForKey(QStringLiteral("text"));
    // A change made by code is reported to the delegate just as typing is.
    if (auto d = delegate_.lock())
        d->searchBarTextDidChange(this, text);
}

void SearchBar::fieldTextChanged()
{
    // The field has the new text already; observers hear of it after the fact.
    willChangeValueForKey(QStringLiteral("text"));
    didChangeValueForKey(QStringLiteral("text"));
    if (auto d = delegate_.lock())
        d->searchBarTextDidChange(this, field_->text());
}

QVariant SearchBar::valueForKey(const QString& key) const
{
    // The text lives in the field and not in the bar, so the key the change notices use has to be
    // answered here; other keys go to the base class.
    if (key == QStringLiteral("text"))
        return field_->text();
    return View::valueForKey(key);
}

QString SearchBar::placeholder() const
{
    return field_->placeholder();
}

void SearchBar::setPlaceholder(const QString& placeholder)
{
    field_->setPlaceholder(placeholder);
}

void SearchBar::setPrompt(const QString& prompt)
{
    prompt_ = prompt;
    // An empty prompt never creates the label; it only hides one made earlier. layoutSubviews
    // skips a hidden label, which gives its row back to the field.
    if (!prompt.isEmpty() && !promptLabel_) {
        promptLabel_ = new Label();
        promptLabel_->setBackgroundColor(Color());
        promptLabel_->setOpaque(false);
        promptLabel_->setFont(Font::systemFontOfSize(13));
        promptLabel_->setTextColor(Color::whiteColor());
        promptLabel_->setTextAlignment(TextAlignment::Center);
        addSubview(promptLabel_);
    }
    if (promptLabel_) {
        promptLabel_->setText(prompt);
        promptLabel_->setHidden(prompt.isEmpty());
    }
    setNeedsLayout();
}

Button* SearchBar::cancelButton() const
{
    return cancelButton_;
}

void SearchBar::setShowsCancelButtonAnimated(bool shows, bool animated)
{
    showsCancelButton_ = shows;
    if (shows && !cancelButton_) {
        cancelButton_ = new BarItemButton(BarItemButton::Kind::Bordered, tintColor_);
        cancelButton_->setTitleForState(QStringLiteral("Anuluj"), ControlStateFlag::Normal);
        // layoutSubviews takes the button's width and height from its frame, so it needs its
        // natural size before the first layout.
        cancelButton_->sizeToFit();
        QPointer<SearchBar> self(this);
        cancelButton_->addTargetActionForControlEvents(this, [self](Control*, Event*) {
            if (self)
                if (auto d = self->delegate_.lock())
                    d->searchBarCancelButtonClicked(self);
        }, ControlEvent::TouchUpInside);
        addSubview(cancelButton_);
    }
    if (cancelButton_)
        cancelButton_->setHidden(!shows);
    // The layout runs inside the animation block so that the field's and button's new frames are
    // what gets animated. The layout requested afterwards covers the case without animation.
    if (animated)
        View::animateWithDurationAnimations(0.3, [this] { layoutSubviews(); });
    setNeedsLayout();
}

void SearchBar::setShowsScopeBar(bool shows)
{
    showsScopeBar_ = shows;
    if (shows && !scopeBar_) {
        // Titles set before the scope bar exists are kept in scopeTitles_ and used here. The first
        // one starts out selected; with no titles, nothing is.
        scopeBar_ = new SegmentedControl(scopeTitles_);
        scopeBar_->setSegmentedControlStyle(SegmentedControlStyle::Bar);
        scopeBar_->setSelectedSegmentIndex(scopeTitles_.isEmpty() ? SegmentedControlNoSegment : 0);
        QPointer<SearchBar> self(this);
        scopeBar_->addTargetActionForControlEvents(this, [self](Control*, Event*) {
            if (self)
                if (auto d = self->delegate_.lock())
                    d->searchBarSelectedScopeButtonIndexDidChange(self, self->selectedScopeButtonIndex());
        }, ControlEvent::ValueChanged);
        addSubview(scopeBar_);
    }
    if (scopeBar_)
        scopeBar_->setHidden(!shows);
    setNeedsLayout();
}

void SearchBar::setScopeButtonTitles(const QStringList& titles)
{
    scopeTitles_ = titles;
    if (scopeBar_) {
        // The segments are rebuilt from scratch, so an earlier selection is lost and the first
        // title is selected again.
        scopeBar_->removeAllSegments();
        for (qsizetype i = 0; i < titles.size(); ++i)
            scopeBar_->insertSegmentWithTitleAtIndexAnimated(titles[i], i, false);
        scopeBar_->setSelectedSegmentIndex(titles.isEmpty() ? SegmentedControlNoSegment : 0);
    }
}

qsizetype SearchBar::selectedScopeButtonIndex() const
{
    // A negative index from the control, or no scope bar at all, reads as 0, so callers can use
    // the result as a position without a sign check, though there may be no titles.
    return scopeBar_ ? std::max<qsizetype>(0, scopeBar_->selectedSegmentIndex()) : 0;
}

void SearchBar::setSelectedScopeButtonIndex(qsizetype index)
{
    if (scopeBar_)
        scopeBar_->setSelectedSegmentIndex(index);
}

void SearchBar::setBarStyle(BarStyle style)
{
    barStyle_ = style;
    updateBackground();
}

void SearchBar::setTintColor(const Color& color)
{
    tintColor_ = color;
    if (cancelButton_)
        cancelButton_->setTintColor(color);
    if (scopeBar_)
        scopeBar_->setTintColor(color);
    updateBackground();
}

void SearchBar::setSearchFieldBackgroundImageForState(const Image& image, ControlState)
{
    field_->setBackground(image);
    // An image replaces the rounded border, and a null image brings it back. The control state is
    // ignored: one image serves all states.
    field_->setBorderStyle(image ? TextBorderStyle::None : TextBorderStyle::RoundedRect);
}

void SearchBar::setImageForSearchBarIconState(const Image& image, SearchBarIcon icon, ControlState)
{
    // Other icons are ignored. A null image restores the drawn magnifier.
    if (icon == SearchBarIcon::Search) {
        searchIcon_->setImage(image ? image : magnifierImage());
        const QSizeF size = searchIcon_->image().size();
        // The frame is at least 28 wide, the width of the drawn magnifier: a 16 x 16 icon gets 28
        // x 16, while one 40 wide keeps its width. The field must then lay out again, as its left
        // view may have changed size.
        searchIcon_->setFrame(QRectF(QPointF(0, 0), QSizeF(std::max<qreal>(size.width(), 28), size.height())));
        field_->setNeedsLayout();
    }
}

void SearchBar::updateBackground()
{
    // A valid tint wins over the bar style, and the style over the default colour. The colour is
    // baked into the image, so whatever changes the tint or the style must call this again.
    QColor base = tintColor_.isValid() ? tintColor_.qColor()
                  : barStyle_ != BarStyle::Default ? QColor(25, 25, 25)
                                                   : QColor(176, 188, 205);
    // One point of width is enough because the gradient only varies from top to bottom. The last
    // row, from 43 to 44, is painted over with a darker line as the lower edge.
    graphicsBeginImageContextWithOptions(QSizeF(1, kBarHeight), true, 1);
    QPainter* p = graphicsGetCurrentContext();
    QLinearGradient g(QPointF(0, 0), QPointF(0, kBarHeight));
    g.setColorAt(0, base.lighter(115));
    g.setColorAt(1, base.darker(110));
    p->fillRect(QRectF(0, 0, 1, kBarHeight), g);
    p->fillRect(QRectF(0, kBarHeight - 1, 1, 1), base.darker(150));
    background_->setImage(graphicsGetImageFromCurrentImageContext());
    graphicsEndImageContext();
}

QSizeF SearchBar::sizeThatFits(const QSizeF& size) const
{
    // The search row is 44; a prompt adds 30 and a scope bar another 44, so a bar with all three
    // is 118 high. These sums must match the rows laid out in layoutSubviews. A width of zero or
    // less falls back to the current one.
    qreal height = kBarHeight;
    if (!prompt_.isEmpty())
        height += kPromptHeight;
    if (showsScopeBar_)
        height += kBarHeight;
    return QSizeF(size.width() > 0 ? size.width() : bounds().width(), height);
}

void SearchBar::layoutSubviews()
{
    const QRectF b = bounds();
    background_->setFrame(b);
    qreal top = b.top();
    if (promptLabel_ && !promptLabel_->isHidden()) {
        promptLabel_->setFrame(QRectF(b.left(), top, b.width(), kPromptHeight));
        top += kPromptHeight;
    }
    // Space is used up from the right. In a bar 320 wide, right starts at 314; a button 60 wide
    // sits at 254 and moves right to 248, leaving the field 242 wide from 6. Without the button
    // the field gets 308.
    qreal right = b.right() - 6;
    if (cancelButton_ && !cancelButton_->isHidden()) {
        const QSizeF size = cancelButton_->frame().size();
        cancelButton_->setFrame(QRectF(right - size.width(), top + std::round((kBarHeight - size.height()) / 2), size.width(),
                                       size.height()));
        right = cancelButton_->frame().left() - 6;
    }
    // A height of 30 with 7 above it is centred in the 44 of the row. The width is held at zero
    // when a narrow bar leaves no room beside the button.
    field_->setFrame(QRectF(b.left() + 6, top + 7, std::max<qreal>(0, right - b.left() - 6), 30));
    if (scopeBar_ && !scopeBar_->isHidden())
        scopeBar_->setFrame(QRectF(b.left() + 6, top + kBarHeight + 7, b.width() - 12, 30));
}

bool SearchBar::canBecomeFirstResponder() const
{
    // This and the next three methods all ask the field, so whoever focuses the bar focuses its
    // field. They need to stay together: if one fell back to the base class, the bar could deny a
    // focus it had just passed on.
    return field_->canBecomeFirstResponder();
}

bool SearchBar::becomeFirstResponder()
{
    return field_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder()
{
    return field_->resignFirstResponder();
}

bool SearchBar::isFirstResponder() const
{
    return field_->isFirstResponder();
}

bool SearchBar::isEditing() const
{
    return field_->isEditing();
}

void SearchBar::textInputTraitsDidChange()
{
    // Copies the bar's traits to the field that does the typing. field_ is used unchecked, so it
    // has to exist before this can run.
    field_->setSecureTextEntry(isSecureTextEntry());
    field_->setKeyboardType(keyboardType());
}

} // namespace ui
