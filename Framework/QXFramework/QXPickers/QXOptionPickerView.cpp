/*
 * Keeps keys and values in two parallel lists: row n of the wheel shows key n and stands for value
 * n, so both lists must change together. The wheel reads its rows through the nested Options
 * object and reports turns through it to the panel, which passes them to the delegate. Closing
 * reports the selected row in done() and, unless cancelled, once more after the hide animation.
 */
#include "Framework/QXFramework/QXPickers/QXOptionPickerView.h"

#include "Framework/QXFramework/QXPickers/QXOptionPickerViewDelegate.h"

#include "platform/foundation/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/PickerView.h"

#include <QPointer>

// The wheel's data source and delegate.
class QXOptionPickerView::Options : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    explicit Options(QXOptionPickerView* owner) : owner_(owner) {}

    qsizetype numberOfComponentsInPickerView(ui::PickerView*) override { return 1; }
    qsizetype pickerViewNumberOfRowsInComponent(ui::PickerView*, qsizetype) override
    {
        return owner_ ? owner_->optionKeys_.size() : 0;
    }
    QString pickerViewTitleForRowForComponent(ui::PickerView*, qsizetype row, qsizetype) override
    {
        return owner_ && row >= 0 && row < owner_->optionKeys_.size() ? owner_->optionKeys_[row] : QString();
    }
    void pickerViewDidSelectRowInComponent(ui::PickerView*, qsizetype row, qsizetype component) override
    {
        if (owner_)
            owner_->pickerViewDidSelectRowInComponent(row, component);
    }

    // A bare back pointer that the panel's destructor clears. The Options object is shared and may
    // outlive the panel, so callbacks test this before using it.
    QXOptionPickerView* owner_;
};

QXOptionPickerView* QXOptionPickerView::initWithDelegateKeysValuesAndPrompt(
    std::weak_ptr<QXOptionPickerViewDelegate> delegate, const QStringList& keys, const QVariantList& values,
    const QString& prompt)
{
    // Equal sizes are what later lets a row found among the keys index the values without a check
    // of its own.
    if (keys.isEmpty() || keys.size() != values.size()) {
        qCWarning(lcQX) << "Options cannot be empty or nil!";
        return nullptr;
    }
    const bool pad = ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    auto* picker = new ui::PickerView(pad ? QRectF(0, 0, 768, 162) : QRectF(0, 0, 320, ui::PickerView::kDefaultHeight));
    picker->setShowsSelectionIndicator(true);
    return new QXOptionPickerView(picker, std::move(delegate), keys, values, prompt);
}

QXOptionPickerView* QXOptionPickerView::initWithDelegateKeysValues(std::weak_ptr<QXOptionPickerViewDelegate> delegate,
                                                                   const QStringList& keys, const QVariantList& values)
{
    return initWithDelegateKeysValuesAndPrompt(std::move(delegate), keys, values, QString());
}

QXOptionPickerView::QXOptionPickerView(ui::PickerView* picker, std::weak_ptr<QXOptionPickerViewDelegate> delegate,
                                       const QStringList& keys, const QVariantList& values, const QString& prompt)
    : QXPickerView(picker), optionKeys_(keys), optionValues_(values), options_(std::make_shared<Options>(this))
{
    setDelegate(std::move(delegate));
    // The test is for null, not empty: an empty but non-null prompt still becomes a row. Keys A, B
    // with values 1, 2 and prompt P turn into P, A, B with -1, 1, 2.
    if (!prompt.isNull()) {
        optionKeys_.prepend(prompt);
        optionValues_.prepend(QVariant(kPromptValue));
        // Stays disabled until pickerViewDidSelectRowInComponent() sees a row whose value is not
        // the prompt's.
        doneItem()->setEnabled(false);
    }
    // Connected after the prompt is in place, so the wheel's first reading already finds the final
    // rows.
    picker->setDelegate(options_);
    picker->setDataSource(options_);
}

QXOptionPickerView::~QXOptionPickerView()
{
    options_->owner_ = nullptr;
}

ui::PickerView* QXOptionPickerView::optionPicker() const
{
    return static_cast<ui::PickerView*>(pickerView());
}

std::shared_ptr<QXOptionPickerViewDelegate> QXOptionPickerView::optionDelegate() const
{
    return std::dynamic_pointer_cast<QXOptionPickerViewDelegate>(delegate().lock());
}

void QXOptionPickerView::showInViewWithSelectedOptionKey(ui::View* host, const QString& key)
{
    // A null or unknown key leaves the wheel's selection as it was.
    if (!key.isNull()) {
        const qsizetype row = optionKeys_.indexOf(key);
        if (row >= 0)
            optionPicker()->selectRowInComponentAnimated(row, 0, false);
    }
    showInView(host);
}

void QXOptionPickerView::removeOptionForKey(const QString& key)
{
    // With duplicate keys the first one is removed.
    const qsizetype row = optionKeys_.indexOf(key);
    if (row < 0)
        return;
    optionKeys_.removeAt(row);
    optionValues_.removeAt(row);
    // The wheel takes its row count and titles from the key list, so it has to read them again
    // after the removal.
    optionPicker()->reloadAllComponents();
}

QString QXOptionPickerView::selectedOptionKey() const
{
    // The wheel's row is checked against the list before use, so a negative or too large one gives
    // a null string.
    const qsizetype row = optionPicker()->selectedRowInComponent(0);
    return row >= 0 && row < optionKeys_.size() ? optionKeys_[row] : QString();
}

QVariant QXOptionPickerView::optionValueForKey(const QString& key) const
{
    const qsizetype row = optionKeys_.indexOf(key);
    // An unknown key gives an invalid QVariant; a duplicated key gives the value of its first row.
    return row >= 0 ? optionValues_[row] : QVariant();
}

void QXOptionPickerView::pickerViewDidSelectRowInComponent(qsizetype row, qsizetype)
{
    if (row < 0 || row >= optionKeys_.size())
        return;
    const QVariant value = optionValues_[row];
    // A value that does not convert to an int, such as plain text, counts as 0 and so enables the
    // item.
    doneItem()->setEnabled(value.toInt() != kPromptValue);
    if (auto delegate = optionDelegate())
        delegate->optionPickerViewDidSelectValueKey(this, value, optionKeys_[row]);
}

void QXOptionPickerView::done()
{
    // The delegate hears of the choice before the base class's done() runs; with no valid row it
    // is not told, but the base class's done() still runs.
    const qsizetype row = optionPicker()->selectedRowInComponent(0);
    if (row >= 0 && row < optionKeys_.size())
        if (auto delegate = optionDelegate())
            delegate->optionPickerViewWillDismissWithValueAndKey(this, optionValues_[row], optionKeys_[row]);
    QXPickerView::done();
}

void QXOptionPickerView::hideAnimationDidStopFinishedContext(const QString& animationID, bool finished, void* context)
{
    // The row is read ahead of the base class's call, while the bounds test follows it and so uses
    // the list as it then stands.
    const qsizetype row = optionPicker()->selectedRowInComponent(0);
    QXPickerView::hideAnimationDidStopFinishedContext(animationID, finished, context);
    if (cancelled() || row < 0 || row >= optionKeys_.size())
        return;
    if (auto delegate = optionDelegate())
        delegate->optionPickerViewDidDismissWithValueAndKey(this, optionValues_[row], optionKeys_[row]);
}
