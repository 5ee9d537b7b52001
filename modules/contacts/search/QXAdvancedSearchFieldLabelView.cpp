/*
 * Couples a text field with an option panel and turns the outcome into query entries. A tap
 * reaches the Events object first: without options the keyboard opens, and with options the tap is
 * refused and presentPicker shows a panel. The panel's choice comes back through Events to one of
 * the take methods, which put the display text in the field and keep the value separately.
 * queryDictionary later reads the typed text or the stored values. Option lists must be set before
 * the tap, because they alone decide which way the field behaves.
 */
#include "modules/contacts/search/QXAdvancedSearchFieldLabelView.h"

#include "modules/contacts/search/QXDoubleOptionPickerView.h"
#include "modules/contacts/search/QXDoubleOptionPickerViewDelegate.h"

#include "Framework/QXFramework/QXPickers/QXOptionPickerView.h"
#include "Framework/QXFramework/QXPickers/QXOptionPickerViewDelegate.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "accounts/settings/ToskSettingsChrome.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace {

// Wraps the strings as the QVariant values that the panels' factories expect. Order is kept, so
// the value at row i still belongs to the key at row i.
QVariantList searchFieldVariants(const QStringList& list)
{
    QVariantList out;
    out.reserve(list.size());
    for (const QString& item : list)
        out << item;
    return out;
}

} // namespace

// The text field's and the panels' delegate (they hold their delegates weakly), passing what
// it hears to the field view while that lives.
class QXAdvancedSearchFieldLabelView::Events : public ui::TextFieldDelegate,
                                               public QXOptionPickerViewDelegate,
                                               public QXDoubleOptionPickerViewDelegate {
public:
    explicit Events(QXAdvancedSearchFieldLabelView* owner) : owner_(owner) {}

    // Locks the outer delegate for the length of one call. The result is null when the field view
    // is gone or its delegate has expired, so callers test it first.
    std::shared_ptr<ui::TextFieldDelegate> passOn() const { return owner_ ? owner_->delegate_.lock() : nullptr; }

    bool textFieldShouldBeginEditing(ui::TextField* field) override
    {
        // With the field view destroyed there is nobody to edit for, so editing is refused.
        if (!owner_)
            return false;
        if (owner_->pickerModeEnabled()) {
            // Refusing the edit after opening the panel keeps the keyboard down. The outer
            // delegate is not told of this tap, since the return comes before passOn.
            owner_->presentPicker();
            return false;
        }
        if (const auto target = passOn())
            target->textFieldShouldBeginEditing(field);
        // The outer delegate hears of the event, but its answer is not used: a typed field can be
        // entered even if it returned false.
        return true;
    }
    void textFieldDidBeginEditing(ui::TextField* field) override
    {
        if (const auto target = passOn())
            target->textFieldDidBeginEditing(field);
    }
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field, const ui::Range& range,
                                                                 const QString& text) override
    {
        const auto target = passOn();
        // Here the outer delegate's answer does count. With no delegate the change is accepted, so
        // the field stays usable on its own.
        return !target || target->textFieldShouldChangeCharactersInRangeReplacementString(field, range, text);
    }
    bool textFieldShouldReturn(ui::TextField* field) override
    {
        // The return key closes the keyboard; the false result means that the key has no further
        // effect on the text.
        field->resignFirstResponder();
        return false;
    }
    void optionPickerViewWillDismissWithValueAndKey(QXOptionPickerView*, const QVariant& value, const QString& key) override
    {
        if (owner_)
            owner_->takeOptionWithValueAndKey(value.toString(), key);
    }
    void optionPickerViewWillDismissWithLeftValueAndLeftKeyRightValueAndRightKey(QXDoubleOptionPickerView*,
                                                                               const QVariant& leftValue,
                                                                               const QString& leftKey,
                                                                               const QVariant& rightValue,
                                                                               const QString& rightKey) override
    {
        if (owner_)
            owner_->takeOptionsWithLeftValueAndLeftKeyRightValueAndRightKey(leftValue.toString(), leftKey,
                                                                           rightValue.toString(), rightKey);
    }

    // Not owning. The field view's destructor sets it to null, and a callback that needs it must
    // test it first.
    QXAdvancedSearchFieldLabelView* owner_;
};

// Builds both subviews at once through their lazy getters. events_ is created in the initialiser
// list because textField() hands it to the text field as delegate.
QXAdvancedSearchFieldLabelView::QXAdvancedSearchFieldLabelView(const QRectF& frame)
    : ui::View(frame), events_(std::make_shared<Events>(this))
{
    setBackgroundColor(ui::Color::clearColor());
    descriptionLabel();
    textField();
}

QXAdvancedSearchFieldLabelView::~QXAdvancedSearchFieldLabelView()
{
    // A caller that has locked the weak delegate can keep Events alive a little longer than this
    // view. Clearing the pointer turns such late callbacks into no-ops.
    events_->owner_ = nullptr;
}

ui::Label* QXAdvancedSearchFieldLabelView::descriptionLabel()
{
    if (!descriptionLabel_) {
        descriptionLabel_ = new ui::Label(QRectF(0, 0, descriptionWidth_, bounds().height()));
        descriptionLabel_->setFont(ui::Font::systemFontOfSize(12));
        descriptionLabel_->setTextAlignment(ui::TextAlignment::Right);
        descriptionLabel_->setTextColor(toskSettingsThemeColor(kQXThemePubDirSearchLabelTextColor, ui::Color::whiteColor()));
        descriptionLabel_->setShadowColor(
            toskSettingsThemeColor(kQXThemePubDirSearchLabelTextShadowColor, ui::Color::colorWithWhiteAlpha(0, 0.5)));
        descriptionLabel_->setShadowOffset(QSizeF(0, 1));
        descriptionLabel_->setBackgroundColor(ui::Color::clearColor());
        addSubview(descriptionLabel_);
    }
    return descriptionLabel_;
}

// Creates the field on first use, without a frame; the setNeedsLayout at the end lets
// layoutSubviews give it one. Setters may therefore call this before the view has been laid out.
ui::TextField* QXAdvancedSearchFieldLabelView::textField()
{
    if (!textField_) {
        textField_ = new ui::TextField();
        textField_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(241.0 / 255, 1));
        textField_->layer()->setBorderWidth(0.5);
        textField_->layer()->setBorderColor(ui::Color::colorWithWhiteAlpha(200.0 / 255, 1));
        textField_->setFont(ui::Font::boldSystemFontOfSize(16));
        textField_->setTextColor(ui::Color::colorWithWhiteAlpha(40.0 / 255, 1));
        textField_->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
        // An empty view 10 points wide at the left edge, kept visible in every state, acts as
        // padding between the border and the text.
        textField_->setLeftView(new ui::View(QRectF(0, 0, 10, 10)));
        textField_->setLeftViewMode(ui::TextFieldViewMode::Always);
        textField_->setAutoresizingMask(ui::View::FlexibleWidth);
        textField_->setDelegate(events_);
        addSubview(textField_);
        setNeedsLayout();
    }
    return textField_;
}

// Replaces Events as the field's listener. From then on taps no longer open the panel by
// themselves and delegate_ no longer hears the field, unless the new object takes care of both.
void QXAdvancedSearchFieldLabelView::setTextFieldDelegate(std::weak_ptr<ui::TextFieldDelegate> delegate)
{
    textField()->setDelegate(std::move(delegate));
}

void QXAdvancedSearchFieldLabelView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const QRectF b = bounds();
    descriptionLabel()->setFrame(QRectF(0, 0, descriptionWidth_, b.height()));
    // A 5-point gap separates label and field. With the default width of 60, a view of 300 by 40
    // gives the label x 0 to 60 and the field x 65, y 5, width 235, height 30. The max calls stop
    // a very small view from producing a negative size.
    const qreal left = descriptionWidth_ + 5;
    textField()->setFrame(QRectF(left, 5, std::max<qreal>(0, b.width() - left), std::max<qreal>(0, b.height() - 10)));
}

void QXAdvancedSearchFieldLabelView::setDescriptionWidth(qreal width)
{
    descriptionWidth_ = width;
    setNeedsLayout();
}

void QXAdvancedSearchFieldLabelView::setDescriptionText(const QString& text)
{
    descriptionText_ = text;
    descriptionLabel()->setText(text);
}

void QXAdvancedSearchFieldLabelView::setText(const QString& text)
{
    text_ = text;
    textField()->setText(text);
}

QString QXAdvancedSearchFieldLabelView::text() const
{
    // What was typed is the field's text.
    return textField_ ? textField_->text() : text_;
}

void QXAdvancedSearchFieldLabelView::setPickerKeysAndValues(const QStringList& keys, const QStringList& values)
{
    setDoublePickerLeftKeysLeftValuesRightKeysRightValues(keys, values, {}, {});
}

void QXAdvancedSearchFieldLabelView::setDoublePickerLeftKeysLeftValuesRightKeysRightValues(
    const QStringList& leftKeys, const QStringList& leftValues, const QStringList& rightKeys, const QStringList& rightValues)
{
    // Checked before anything is stored, so a rejected call leaves the earlier options untouched.
    // An empty left list is rejected too, which means that picker mode cannot be switched off this
    // way. An empty right pair passes, since 0 equals 0, and gives one column.
    if (leftKeys.isEmpty() || leftKeys.size() != leftValues.size() || rightKeys.size() != rightValues.size())
        return;
    leftKeysArray_ = leftKeys;
    leftValuesArray_ = leftValues;
    rightKeysArray_ = rightKeys;
    rightValuesArray_ = rightValues;
}

void QXAdvancedSearchFieldLabelView::presentPicker()
{
    ui::View* host = this;
    // Climbs three superviews and stops early if the chain ends. With fewer than three ancestors
    // host becomes null and no panel opens.
    for (int level = 0; level < 3 && host; ++level)
        host = host->superview();
    if (!host)
        return;
    // Right-hand options decide between the two panels. The keys of the last choice go along, so a
    // reopened panel starts on the rows taken before. A factory that rejects the lists returns
    // null, and then nothing is shown.
    if (!rightKeysArray_.isEmpty()) {
        if (auto* picker = QXDoubleOptionPickerView::initWithDelegateLeftKeysLeftValuesRightKeysRightValues(
                events_, leftKeysArray_, searchFieldVariants(leftValuesArray_), rightKeysArray_, searchFieldVariants(rightValuesArray_)))
            picker->showInViewWithSelectedLeftOptionKeyAndSelectedRightOptionKey(host, selectedLeftOptionKey_,
                                                                                 selectedRightOptionKey_);
        return;
    }
    if (auto* picker = QXOptionPickerView::initWithDelegateKeysValues(events_, leftKeysArray_, searchFieldVariants(leftValuesArray_)))
        picker->showInViewWithSelectedOptionKey(host, selectedOptionKey_);
}

// The key is the text the user saw on the wheel, so it fills the field and marks the row for next
// time. The value is what queryDictionary sends.
void QXAdvancedSearchFieldLabelView::takeOptionWithValueAndKey(const QString& value, const QString& key)
{
    selectedOptionKey_ = key;
    setText(key);
    value_ = value;
}

void QXAdvancedSearchFieldLabelView::takeOptionsWithLeftValueAndLeftKeyRightValueAndRightKey(const QString& leftValue,
                                                                                            const QString& leftKey,
                                                                                            const QString& rightValue,
                                                                                            const QString& rightKey)
{
    selectedLeftOptionKey_ = leftKey;
    selectedRightOptionKey_ = rightKey;
    // Equal ends collapse into one text: keys 25 and 25 show "25", while 20 and 30 show "20 30".
    // The two-argument arg fills both places in one pass, so a percent sequence inside leftKey is
    // not replaced by rightKey.
    setText(leftKey == rightKey ? leftKey : QStringLiteral("%1 %2").arg(leftKey, rightKey));
    leftValue_ = leftValue;
    rightValue_ = rightValue;
}

QXPubDirQuery QXAdvancedSearchFieldLabelView::queryDictionary() const
{
    static const QString kNoRestriction = QStringLiteral("0");
    QXPubDirQuery query;
    if (!pickerModeEnabled()) {
        if (!text().isEmpty())
            query.insert(key_, text());
    } else if (rightKeysArray_.isEmpty()) {
        // Null means that no choice was taken, which is different from choosing "0"; neither adds
        // an entry.
        if (!value_.isNull() && value_ != kNoRestriction)
            query.insert(key_, value_);
    } else if (!leftValue_.isNull() && !rightValue_.isNull()) {
        // Both values must have been taken, but each is then judged alone. Left "0" with right
        // "30" sends just rightKey_ with "30", an open lower end.
        if (leftValue_ != kNoRestriction)
            query.insert(leftKey_, leftValue_);
        if (rightValue_ != kNoRestriction)
            query.insert(rightKey_, rightValue_);
    }
    return query;
}
