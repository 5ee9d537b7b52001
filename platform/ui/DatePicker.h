#pragma once

#include "platform/ui/Control.h"

#include <QDateTime>

#include <memory>

namespace ui {

class PickerView;

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

// Picks a date, a time or both on wheels (day, month, year; hour, minute), within an optional
// minimum and maximum. Each turn the user makes sends value changed.
class DatePicker : public Control {
public:
    explicit DatePicker(const QRectF& frame = QRectF(0, 0, 320, 216));
    ~DatePicker() override;

    QDateTime date() const { return date_; }
    void setDate(const QDateTime& date) { setDateAnimated(date, false); }
    void setDateAnimated(const QDateTime& date, bool animated);
    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode);
    QDateTime minimumDate() const { return minimumDate_; }
    void setMinimumDate(const QDateTime& date);
    QDateTime maximumDate() const { return maximumDate_; }
    void setMaximumDate(const QDateTime& date);
    // Seconds, for the count-down mode.
    double countDownDuration() const;
    void setCountDownDuration(double seconds);

    PickerView* pickerView() const { return picker_; }

    void layoutSubviews() override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

private:
    class Wheels;
    friend class Wheels;
    enum class Field { Day, Month, Year, Hour, Minute };
    std::vector<Field> fields() const;
    int firstYear() const;
    int lastYear() const;
    void showDate();
    void userTurned();

    QDateTime date_;
    QDateTime minimumDate_;
    QDateTime maximumDate_;
    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    PickerView* picker_ = nullptr;
    std::shared_ptr<Wheels> wheels_;
};

} // namespace ui
