/*
 * Lets the user set a date and time on a row of wheels, with `date_` as the single truth the
 * wheels are drawn from. `fields()` decides which wheels the mode has and in what order, so the
 * data source, `showDate()` and `userTurned()` agree on what a component number means. A turn runs
 * from the picker view through `Wheels` to `userTurned()`, which reads the wheels back into a
 * date, has it held to the limits and then reports it. Changes made from code take the same limits
 * but send no event.
 */
#include "platform/ui/DatePicker.h"

#include "platform/ui/PickerView.h"

#include <algorithm>

namespace ui {

namespace {

// Genitive forms, as Polish writes a month after a day number ("5 marca"). The order is January to
// December, because the row is the index.
const char* const kDatePickerMonths[] = {"stycznia", "lutego", "marca",    "kwietnia", "maja",     "czerwca",
                                         "lipca",    "sierpnia", "września", "października", "listopada", "grudnia"};

} // namespace

// The picker's data source and delegate: one wheel per field of the mode.
class DatePicker::Wheels : public PickerViewDataSource, public PickerViewDelegate {
public:
    explicit Wheels(DatePicker* owner) : owner_(owner) {}

    qsizetype numberOfComponentsInPickerView(PickerView*) override { return owner_ ? qsizetype(owner_->fields().size()) : 0; }
    qsizetype pickerViewNumberOfRowsInComponent(PickerView*, qsizetype component) override
    {
        // The day wheel has 31 rows whatever the month; `userTurned()` pulls an impossible day
        // back afterwards.
        switch (field(component)) {
        case Field::Day:
            return 31;
        case Field::Month:
            return 12;
        case Field::Year:
            return owner_->lastYear() - owner_->firstYear() + 1;
        case Field::Hour:
            return 24;
        case Field::Minute:
            return 60;
        }
        return 0;
    }
    QString pickerViewTitleForRowForComponent(PickerView*, qsizetype row, qsizetype component) override
    {
        switch (field(component)) {
        case Field::Day:
            return QString::number(row + 1);
        case Field::Month:
            return QString::fromUtf8(kDatePickerMonths[std::clamp<qsizetype>(row, 0, 11)]);
        case Field::Year:
            return QString::number(owner_->firstYear() + int(row));
        case Field::Hour:
            return QString::number(row);
        case Field::Minute:
            // Padded to two digits, so row 5 reads "05"; hours are left unpadded.
            return QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
        }
        return {};
    }
    qreal pickerViewWidthForComponent(PickerView* picker, qsizetype component) override
    {
        const Field f = field(component);
        // The widths are shares of eight units, the sum of 1 + 3 + 2 + 1 + 1 for the five wheels.
        // At a width of 320 a unit is 37.75, the month gets 113.25 and the five together 302,
        // which leaves the 18 over.
        const qreal unit = (picker->bounds().width() - 18) / 8;
        return f == Field::Month ? 3 * unit : f == Field::Year ? 2 * unit : unit;
    }
    void pickerViewDidSelectRowInComponent(PickerView*, qsizetype, qsizetype) override
    {
        if (owner_)
            owner_->userTurned();
    }

    Field field(qsizetype component) const
    {
        // `fields()` returns at least two entries in every mode, so the upper bound of the clamp
        // is valid and an out-of-range component lands on the nearest wheel.
        const std::vector<Field> all = owner_->fields();
        return all[size_t(std::clamp<qsizetype>(component, 0, qsizetype(all.size()) - 1))];
    }

    DatePicker* owner_;
};

DatePicker::DatePicker(const QRectF& frame) : Control(frame), date_(QDateTime::currentDateTime())
{
    // Seconds are dropped because no wheel shows them; the starting value is then exactly what the
    // wheels say.
    date_.setTime(QTime(date_.time().hour(), date_.time().minute()));
    picker_ = new PickerView(bounds());
    picker_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    picker_->setShowsSelectionIndicator(true);
    wheels_ = std::make_shared<Wheels>(this);
    picker_->setDelegate(wheels_);
    picker_->setDataSource(wheels_);
    addSubview(picker_);
    showDate();
}

DatePicker::~DatePicker()
{
    // `wheels_` is shared and may outlive this object. Without an owner it reports no wheels and
    // ignores turns instead of reaching into a destroyed picker.
    wheels_->owner_ = nullptr;
}

std::vector<DatePicker::Field> DatePicker::fields() const
{
    switch (mode_) {
    case DatePickerMode::Time:
    case DatePickerMode::CountDownTimer:
        return {Field::Hour, Field::Minute};
    case DatePickerMode::Date:
        return {Field::Day, Field::Month, Field::Year};
    case DatePickerMode::DateAndTime:
        break;
    }
    return {Field::Day, Field::Month, Field::Year, Field::Hour, Field::Minute};
}

int DatePicker::firstYear() const
{
    // Row 0 of the year wheel. Without a minimum it is 1900, or the date's own year if that is
    // earlier, so that the row computed in `showDate()` is not negative.
    return minimumDate_.isValid() ? minimumDate_.date().year() : std::min(date_.date().year(), 1900);
}

int DatePicker::lastYear() const
{
    return maximumDate_.isValid() ? maximumDate_.date().year() : std::max(date_.date().year(), 2100);
}

void DatePicker::setDateAnimated(const QDateTime& date, bool)
{
    if (!date.isValid())
        return;
    // The maximum is applied last, so it wins if the two limits contradict each other. An invalid
    // limit means no limit, and an invalid date has already been ignored above.
    QDateTime clamped = date;
    if (minimumDate_.isValid() && clamped < minimumDate_)
        clamped = minimumDate_;
    if (maximumDate_.isValid() && clamped > maximumDate_)
        clamped = maximumDate_;
    date_ = clamped;
    showDate();
}

void DatePicker::setDatePickerMode(DatePickerMode mode)
{
    mode_ = mode;
    // The wheels must be rebuilt for the new fields before `showDate()` selects rows in them.
    picker_->reloadAllComponents();
    showDate();
}

void DatePicker::setMinimumDate(const QDateTime& date)
{
    minimumDate_ = date;
    // The minimum moves the year of row 0, so the year wheel is reloaded first; setting the date
    // again then clamps it and selects the rows anew.
    picker_->reloadAllComponents();
    setDate(date_);
}

void DatePicker::setMaximumDate(const QDateTime& date)
{
    maximumDate_ = date;
    picker_->reloadAllComponents();
    setDate(date_);
}

double DatePicker::countDownDuration() const
{
    return date_.time().hour() * 3600.0 + date_.time().minute() * 60.0;
}

void DatePicker::setCountDownDuration(double seconds)
{
    // Whole minutes within one day: 5430 seconds become 90 minutes, shown as 1:30, and read back
    // as 5400. Negative values become 0, and 100000 seconds stop at 1439 minutes, 23:59.
    const int minutes = std::clamp(int(seconds / 60), 0, 24 * 60 - 1);
    QDateTime changed = date_;
    changed.setTime(QTime(minutes / 60, minutes % 60));
    setDate(changed);
}

void DatePicker::showDate()
{
    const std::vector<Field> all = fields();
    for (size_t c = 0; c < all.size(); ++c) {
        qsizetype row = 0;
        switch (all[c]) {
        case Field::Day:
            row = date_.date().day() - 1;
            break;
        case Field::Month:
            row = date_.date().month() - 1;
            break;
        case Field::Year:
            // Inverse of the sum in `userTurned()`: with 1900 as first year, 2024 is row 124.
            row = date_.date().year() - firstYear();
            break;
        case Field::Hour:
            row = date_.time().hour();
            break;
        case Field::Minute:
            row = date_.time().minute();
            break;
        }
        picker_->selectRowInComponentAnimated(row, qsizetype(c), false);
    }
}

void DatePicker::userTurned()
{
    const std::vector<Field> all = fields();
    // Start from the current date so that fields without a wheel keep their value: in time mode
    // the day, month and year stay as they were.
    int day = date_.date().day(), month = date_.date().month(), year = date_.date().year();
    int hour = date_.time().hour(), minute = date_.time().minute();
    for (size_t c = 0; c < all.size(); ++c) {
        const int row = int(picker_->selectedRowInComponent(qsizetype(c)));
        switch (all[c]) {
        case Field::Day:
            day = row + 1;
            break;
        case Field::Month:
            month = row + 1;
            break;
        case Field::Year:
            year = firstYear() + row;
            break;
        case Field::Hour:
            hour = row;
            break;
        case Field::Minute:
            minute = row;
            break;
        }
    }
    // A day the month does not have becomes the month's last day.
    day = std::min(day, QDate(year, month, 1).daysInMonth());
    // `setDate()` also turns the wheels to the corrected value, so 31 with February 2023 springs
    // back to 28. The event goes out last, when `date()` already returns the final date.
    setDate(QDateTime(QDate(year, month, day), QTime(hour, minute), date_.timeSpec()));
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void DatePicker::layoutSubviews()
{
    Control::layoutSubviews();
    picker_->setFrame(bounds());
}

QSizeF DatePicker::sizeThatFits(const QSizeF& size) const
{
    // Only the width is negotiable: the offered height is ignored, and a width of zero or less
    // gives 320.
    return QSizeF(size.width() > 0 ? size.width() : 320, PickerView::kDefaultHeight);
}

} // namespace ui
