/*
 * Shows two independent wheels and reports both selections together. The factory checks the lists,
 * then the private constructor connects the wheels to a Columns object that reads the panel's own
 * lists. Keys are the row titles and values travel beside them by index, so the two lists of a
 * column must keep equal length. On done the delegate hears the choice before the base class acts,
 * and it hears it again after the hide animation unless the panel was cancelled.
 */
#include "modules/contacts/search/QXDoubleOptionPickerView.h"

#include "modules/contacts/search/QXDoubleOptionPickerViewDelegate.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Device.h"
#include "platform/ui/PickerView.h"

// The wheels' data source and delegate.
class QXDoubleOptionPickerView::Columns : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    explicit Columns(QXDoubleOptionPickerView* owner) : owner_(owner) {}

    // Returns a pointer to the panel's live list rather than a copy, so a removed option is gone
    // at the next reload. Null stands for a destroyed panel or a component other than 0 and 1.
    const QStringList* keys(qsizetype component) const
    {
        if (!owner_)
            return nullptr;
        return component == 0 ? &owner_->leftOptionKeys_ : component == 1 ? &owner_->rightOptionKeys_ : nullptr;
    }
    qsizetype numberOfComponentsInPickerView(ui::PickerView*) override { return 2; }
    qsizetype pickerViewNumberOfRowsInComponent(ui::PickerView*, qsizetype component) override
    {
        const QStringList* list = keys(component);
        return list ? list->size() : 0;
    }
    QString pickerViewTitleForRowForComponent(ui::PickerView*, qsizetype row, qsizetype component) override
    {
        const QStringList* list = keys(component);
        // A row outside the list gets a null title instead of an out-of-range access, which
        // matters if a wheel asks with a row number from before a removal.
        return list && row >= 0 && row < list->size() ? list->at(row) : QString();
    }

    // Not owning; the panel's destructor clears it, after which the wheels are told of zero rows.
    QXDoubleOptionPickerView* owner_;
};

QXDoubleOptionPickerView* QXDoubleOptionPickerView::initWithDelegateLeftKeysLeftValuesRightKeysRightValues(
    std::weak_ptr<QXDoubleOptionPickerViewDelegate> delegate, const QStringList& leftKeys, const QVariantList& leftValues,
    const QStringList& rightKeys, const QVariantList& rightValues)
{
    // The constructor does not check again, so this is where the equal-length rule is established.
    // Three keys with two values are refused, because selection() would read past the values on
    // the third row.
    if (leftKeys.isEmpty() || leftKeys.size() != leftValues.size() || rightKeys.isEmpty()
        || rightKeys.size() != rightValues.size()) {
        qCWarning(lcQX) << "Options cannot be empty or nil!";
        return nullptr;
    }
    // The wheel's size depends on the device: 768 by 162 points on a pad, otherwise 320 wide at
    // the picker's default height.
    const bool pad = ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    auto* picker = new ui::PickerView(pad ? QRectF(0, 0, 768, 162) : QRectF(0, 0, 320, ui::PickerView::kDefaultHeight));
    picker->setShowsSelectionIndicator(true);
    return new QXDoubleOptionPickerView(picker, std::move(delegate), leftKeys, leftValues, rightKeys, rightValues);
}

QXDoubleOptionPickerView::QXDoubleOptionPickerView(ui::PickerView* picker,
                                                   std::weak_ptr<QXDoubleOptionPickerViewDelegate> delegate,
                                                   const QStringList& leftKeys, const QVariantList& leftValues,
                                                   const QStringList& rightKeys, const QVariantList& rightValues)
    : QXPickerView(picker),
      leftOptionKeys_(leftKeys),
      leftOptionValues_(leftValues),
      rightOptionKeys_(rightKeys),
      rightOptionValues_(rightValues),
      columns_(std::make_shared<Columns>(this))
{
    setDelegate(std::move(delegate));
    // One object serves as both delegate and data source, and columns_ keeps it alive for as long
    // as the panel exists.
    picker->setDelegate(columns_);
    picker->setDataSource(columns_);
}

QXDoubleOptionPickerView::~QXDoubleOptionPickerView()
{
    columns_->owner_ = nullptr;
}

ui::PickerView* QXDoubleOptionPickerView::optionPicker() const
{
    // The cast holds because the private constructor, the sole way to build a panel, always passes
    // a ui::PickerView to the base class.
    return static_cast<ui::PickerView*>(pickerView());
}

std::shared_ptr<QXDoubleOptionPickerViewDelegate> QXDoubleOptionPickerView::doubleDelegate() const
{
    // The base class stores the delegate under its general type, so the two-column interface is
    // recovered by a dynamic cast. The result is null if the delegate has expired or does not
    // implement that interface.
    return std::dynamic_pointer_cast<QXDoubleOptionPickerViewDelegate>(delegate().lock());
}

void QXDoubleOptionPickerView::showInViewWithSelectedLeftOptionKeyAndSelectedRightOptionKey(ui::View* host,
                                                                                            const QString& leftKey,
                                                                                            const QString& rightKey)
{
    // Rows are set before the panel is shown and without animation, so it appears with the earlier
    // choice already in place. With duplicate keys, indexOf picks the first one.
    if (!leftKey.isNull())
        if (const qsizetype row = leftOptionKeys_.indexOf(leftKey); row >= 0)
            optionPicker()->selectRowInComponentAnimated(row, 0, false);
    if (!rightKey.isNull())
        if (const qsizetype row = rightOptionKeys_.indexOf(rightKey); row >= 0)
            optionPicker()->selectRowInComponentAnimated(row, 1, false);
    showInView(host);
}

bool QXDoubleOptionPickerView::selection(qsizetype component, QString& key, QVariant& value) const
{
    const QStringList& keys = component == 0 ? leftOptionKeys_ : rightOptionKeys_;
    const QVariantList& values = component == 0 ? leftOptionValues_ : rightOptionValues_;
    const qsizetype row = optionPicker()->selectedRowInComponent(component);
    // Covers both no selection and a column emptied by removals. On false, key and value are left
    // as the caller passed them.
    if (row < 0 || row >= keys.size())
        return false;
    key = keys[row];
    value = values[row];
    return true;
}

QString QXDoubleOptionPickerView::selectedLeftOptionKey() const
{
    QString key;
    QVariant value;
    return selection(0, key, value) ? key : QString();
}

QString QXDoubleOptionPickerView::selectedRightOptionKey() const
{
    QString key;
    QVariant value;
    return selection(1, key, value) ? key : QString();
}

// Finds the first row with this key and returns the value at the same index; an unknown key gives
// an invalid QVariant.
QVariant QXDoubleOptionPickerView::optionValueForLeftKey(const QString& key) const
{
    const qsizetype row = leftOptionKeys_.indexOf(key);
    return row >= 0 ? leftOptionValues_[row] : QVariant();
}

QVariant QXDoubleOptionPickerView::optionValueForRightKey(const QString& key) const
{
    const qsizetype row = rightOptionKeys_.indexOf(key);
    return row >= 0 ? rightOptionValues_[row] : QVariant();
}

void QXDoubleOptionPickerView::removeOptionForLeftKey(const QString& key)
{
    const qsizetype row = leftOptionKeys_.indexOf(key);
    if (row < 0)
        return;
    // Key and value must go together, otherwise later rows would report their neighbour's value.
    // Removing row 1 from keys a, b, c and values 1, 2, 3 leaves a, c with 1, 3. The reload then
    // makes the wheels ask for row counts and titles again.
    leftOptionKeys_.removeAt(row);
    leftOptionValues_.removeAt(row);
    optionPicker()->reloadAllComponents();
}

void QXDoubleOptionPickerView::removeOptionForRightKey(const QString& key)
{
    const qsizetype row = rightOptionKeys_.indexOf(key);
    if (row < 0)
        return;
    rightOptionKeys_.removeAt(row);
    rightOptionValues_.removeAt(row);
    optionPicker()->reloadAllComponents();
}

void QXDoubleOptionPickerView::done()
{
    QString leftKey, rightKey;
    QVariant leftValue, rightValue;
    // The choice is reported only if both columns have a selected row. The base class runs in
    // either case, so an emptied column does not keep the panel from finishing.
    if (selection(0, leftKey, leftValue) && selection(1, rightKey, rightValue))
        if (const auto target = doubleDelegate())
            target->optionPickerViewWillDismissWithLeftValueAndLeftKeyRightValueAndRightKey(this, leftValue, leftKey,
                                                                                            rightValue, rightKey);
    QXPickerView::done();
}

void QXDoubleOptionPickerView::hideAnimationDidStopFinishedContext(const QString& animationID, bool finished, void* context)
{
    QString leftKey, rightKey;
    QVariant leftValue, rightValue;
    // The selection is read before the base class handles the end of the animation, so the report
    // below rests on the wheels' state before that step. A cancel or a column without a row ends
    // the method silently.
    const bool chosen = selection(0, leftKey, leftValue) && selection(1, rightKey, rightValue);
    QXPickerView::hideAnimationDidStopFinishedContext(animationID, finished, context);
    if (cancelled() || !chosen)
        return;
    if (const auto target = doubleDelegate())
        target->optionPickerViewDidDismissWithValueAndKeyRightValueAndRightKey(this, leftValue, leftKey, rightValue,
                                                                                rightKey);
}
