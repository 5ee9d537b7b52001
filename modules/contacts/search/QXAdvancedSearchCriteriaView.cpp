/*
 * Builds the search form, lays it out and turns the contents of its fields into one query. The
 * text fields report to the nested Events object, which finds the form field behind each one,
 * informs the form's delegate and filters what goes into the number field. The search button only
 * calls the delegate, and the owner reads the criteria through query(). The spinner and the
 * message label share one strip above the button; the two messages use the same label, so showing
 * one replaces the other. The delegate is held weakly, and without one the form still works but
 * nobody is told.
 */
#include "modules/contacts/search/QXAdvancedSearchCriteriaView.h"

#include "modules/contacts/search/QXAdvancedSearchCriteriaViewDelegate.h"
#include "modules/contacts/search/QXAdvancedSearchFieldLabelView.h"

#include "Framework/QXFramework/QXCategories/UIButton+QXColor.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "accounts/settings/ToskSettingsChrome.h"

#include "platform/foundation/StringTable.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

#include <cmath>

namespace {

constexpr qreal kCriteriaFieldHeight = 50;
constexpr qreal kCriteriaFieldsTop = 25;
constexpr qreal kCriteriaFieldsInset = 20;
constexpr qreal kCriteriaSearchButtonWidth = 215;
constexpr qreal kCriteriaSearchButtonHeight = 31;
// Measured from the lower edge of the button to the lower edge of the form.
constexpr qreal kCriteriaSearchButtonBottomMargin = 50;
constexpr qreal kCriteriaNotificationsHeight = 50;
constexpr double kCriteriaShowNoResultsDuration = 0.3;
constexpr double kCriteriaHideNoResultsDuration = 0.15;

// The keys are Polish source texts with letters outside ASCII, such as "mężczyzna", so the bytes
// must be read as UTF-8 before the table is asked.
QString criteriaLocalized(const char* text)
{
    return fnd::localizedString(QString::fromUtf8(text));
}

} // namespace

// The fields' text-field delegate (fields hold it weakly), passing their events to the form.
class QXAdvancedSearchCriteriaView::Events : public ui::TextFieldDelegate {
public:
    explicit Events(QXAdvancedSearchCriteriaView* owner) : owner_(owner) {}

    // The delegate is told but has no say: editing is allowed whatever it does.
    bool textFieldShouldBeginEditing(ui::TextField* field) override
    {
        if (owner_)
            if (const auto target = owner_->delegate_.lock())
                target->advancedSearchCriteriaViewWillBeginEditingInTextField(owner_, owner_->fieldOf(field));
        return true;
    }
    // The active field is stored after the delegate call, so during that call activeTextField()
    // still gives the previous field, or null the first time.
    void textFieldDidBeginEditing(ui::TextField* field) override
    {
        if (!owner_)
            return;
        QXAdvancedSearchFieldLabelView* fieldView = owner_->fieldOf(field);
        if (const auto target = owner_->delegate_.lock())
            target->advancedSearchCriteriaViewDidBeginEditingInTextField(owner_, fieldView);
        owner_->activeTextField_ = fieldView;
    }
    // For the number field the edit is done here by hand and refused to the text field, which
    // would otherwise insert the raw text as well. With "12345", a range at 1 of length 2 and the
    // text "a9-8", the digits "98" replace "23" and the result is "19845". A deletion arrives with
    // no digits and simply removes the range; so does a paste without digits over a selection.
    // Other fields take their text unfiltered.
    bool textFieldShouldChangeCharactersInRangeReplacementString(ui::TextField* field, const ui::Range& range,
                                                                 const QString& text) override
    {
        if (!owner_ || owner_->fieldOf(field) != owner_->qxNumberField_)
            return true;
        // The number takes digits only, whatever was typed or pasted, in their order.
        QString digits;
        for (const QChar c : text)
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                digits.append(c);
        QString current = field->text();
        // The location is limited first, so that the space left for the length can't be negative.
        // With 5 characters, a range at 4 of length 3 is cut to length 1.
        const qsizetype location = std::clamp<qsizetype>(range.location, 0, current.size());
        const qsizetype length = std::clamp<qsizetype>(range.length, 0, current.size() - location);
        current.replace(location, length, digits);
        field->setText(current);
        return false;
    }

    // Not owned. The form's destructor sets it to null, and each handler checks it before use.
    QXAdvancedSearchCriteriaView* owner_;
};

// Paired by position with genderValues(): "kobieta" goes with "1". The first entry means any
// gender, and its text is also what the constructor and clearAllTextFields() show, so the three
// places must agree.
QStringList QXAdvancedSearchCriteriaView::genderKeys()
{
    return {criteriaLocalized("dowolna"), criteriaLocalized("kobieta"), criteriaLocalized("mężczyzna")};
}

QStringList QXAdvancedSearchCriteriaView::genderValues()
{
    return {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
}

// Gives 101 titles whose index is the age itself, with "any" at index 0, so that they line up with
// ageValues(): index 27 is "od 27" and its value is "27". The format is copied on each turn
// because replace() changes the string it is called on.
QStringList QXAdvancedSearchCriteriaView::ageFromKeys()
{
    QStringList keys{criteriaLocalized("dowolny")};
    const QString format = criteriaLocalized("od %i");
    for (int age = 1; age <= 100; ++age)
        keys << QString(format).replace(QStringLiteral("%i"), QString::number(age));
    return keys;
}

QStringList QXAdvancedSearchCriteriaView::ageToKeys()
{
    QStringList keys{criteriaLocalized("dowolny")};
    const QString format = criteriaLocalized("do %i");
    for (int age = 1; age <= 100; ++age)
        keys << QString(format).replace(QStringLiteral("%i"), QString::number(age));
    return keys;
}

// Serves both sides of the age picker, so it must keep as many entries as ageFromKeys() and
// ageToKeys(). The "0" at the front belongs to their "any" title.
QStringList QXAdvancedSearchCriteriaView::ageValues()
{
    QStringList values;
    for (int age = 0; age <= 100; ++age)
        values << QString::number(age);
    return values;
}

QXAdvancedSearchCriteriaView::QXAdvancedSearchCriteriaView(const QRectF& frame)
    : ui::View(frame), events_(std::make_shared<Events>(this))
{
    qxNumberField_ = makeField(criteriaLocalized("Numer QX"), QStringLiteral("uin"));
    qxNumberField_->textField()->setKeyboardType(ui::KeyboardType::NumberPad);
    nameField_ = makeField(criteriaLocalized("Nazwa"), QStringLiteral("label"));
    // The age has no key of its own, since one field carries two criteria, each with its own key
    // and value list.
    ageField_ = makeField(criteriaLocalized("Wiek"), QString());
    ageField_->setLeftKey(QStringLiteral("ageFrom"));
    ageField_->setRightKey(QStringLiteral("ageTo"));
    ageField_->setDoublePickerLeftKeysLeftValuesRightKeysRightValues(ageFromKeys(), ageValues(), ageToKeys(), ageValues());
    genderField_ = makeField(criteriaLocalized("Płeć"), QStringLiteral("gender"));
    genderField_->setPickerKeysAndValues(genderKeys(), genderValues());
    cityField_ = makeField(criteriaLocalized("Miasto"), QStringLiteral("city"));
    // Only the visible text is set here; clearAllTextFields() puts the same words back.
    ageField_->setText(criteriaLocalized("dowolny"));
    genderField_->setText(criteriaLocalized("dowolna"));

    searchButton_ = buttonWithImageForNormalStateAndImageForHighlightedState(ui::Image::imageNamed(QStringLiteral("login_unselected")),
                                                                            ui::Image::imageNamed(QStringLiteral("login_selected")));
    searchButton_->setFrame(QRectF(0, 0, kCriteriaSearchButtonWidth, kCriteriaSearchButtonHeight));
    searchButton_->setTitleForState(criteriaLocalized("Szukaj"), ui::ControlStateFlag::Normal);
    searchButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateFlag::Normal);
    searchButton_->setTitleShadowColorForState(ui::Color::blackColor(), ui::ControlStateFlag::Normal);
    searchButton_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
    // The tap handler holds the form through a guarded pointer, so a tap delivered after the form
    // is gone does nothing.
    QPointer<QXAdvancedSearchCriteriaView> self(this);
    searchButton_->addTargetActionForControlEvents(
        ui::Target(this), [self](ui::Control*, ui::Event*) {
            if (self)
                self->searchButtonPressed();
        },
        ui::ControlEvent::TouchUpInside);
    addSubview(searchButton_);

    // Starts at screen size and is cut down to a strip by layoutSubviews(). The spinner and label
    // are placed for the starting size, and their resizing masks then keep the one centred and the
    // other filling the strip.
    notificationsView_ = new ui::View(QRectF(QPointF(0, 0), ui::Screen::mainScreen().bounds().size()));
    notificationsView_->setBackgroundColor(ui::Color::clearColor());
    searchIndicator_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
    searchIndicator_->setHidesWhenStopped(true);
    const QSizeF indicator = searchIndicator_->frame().size();
    const QRectF nb = notificationsView_->bounds();
    searchIndicator_->setFrame(QRectF(std::round((nb.width() - indicator.width()) / 2),
                                      std::round((nb.height() - indicator.height()) / 2), indicator.width(),
                                      indicator.height()));
    searchIndicator_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                          | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    notificationsView_->addSubview(searchIndicator_);
    notificationsLabel_ = new ui::Label(nb);
    notificationsLabel_->setText(criteriaLocalized("Nic nie znaleziono"));
    notificationsLabel_->setFont(ui::Font::systemFontOfSize(12));
    notificationsLabel_->setTextColor(toskSettingsThemeColor(kQXThemePubDirSearchLabelTextColor, ui::Color::whiteColor()));
    notificationsLabel_->setShadowColor(
        toskSettingsThemeColor(kQXThemePubDirSearchLabelTextShadowColor, ui::Color::colorWithWhiteAlpha(0, 0.5)));
    notificationsLabel_->setShadowOffset(QSizeF(0, 1));
    notificationsLabel_->setTextAlignment(ui::TextAlignment::Center);
    notificationsLabel_->setBackgroundColor(ui::Color::clearColor());
    // Invisible until one of the show methods raises the alpha; hiding lowers it again and leaves
    // the text alone, so the words stay readable while they fade.
    notificationsLabel_->setAlpha(0);
    notificationsLabel_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    notificationsView_->addSubview(notificationsLabel_);
    addSubview(notificationsView_);
    setNeedsLayout();
}

// Someone may still hold the shared Events object after the form dies, so its way back is cut
// here.
QXAdvancedSearchCriteriaView::~QXAdvancedSearchCriteriaView()
{
    events_->owner_ = nullptr;
}

// The field is placed at y 0 for now; layoutSubviews() gives it its row. The width is kept from
// going negative when the form is narrower than both insets, as with the default empty frame.
QXAdvancedSearchFieldLabelView* QXAdvancedSearchCriteriaView::makeField(const QString& description, const QString& key)
{
    auto* field = new QXAdvancedSearchFieldLabelView(QRectF(kCriteriaFieldsInset, 0, std::max<qreal>(0, bounds().width() - 2 * kCriteriaFieldsInset), kCriteriaFieldHeight));
    field->setDescriptionText(description);
    field->setKey(key);
    field->setAutoresizingMask(ui::View::FlexibleWidth);
    field->setDelegate(events_);
    addSubview(field);
    return field;
}

// Maps the inner text field of an event back to its form field by comparing pointers. The result
// is null for a view that belongs to none of the five.
QXAdvancedSearchFieldLabelView* QXAdvancedSearchCriteriaView::fieldOf(ui::View* textField) const
{
    for (QXAdvancedSearchFieldLabelView* field : allTextFields())
        if (field->textField() == textField)
            return field;
    return nullptr;
}

// This order differs from the one on screen, which layoutSubviews() lists for itself. A new field
// has to be added to both, or it is either left out of the query, clearing and event lookup, or
// never placed.
std::vector<QXAdvancedSearchFieldLabelView*> QXAdvancedSearchCriteriaView::allTextFields() const
{
    return {nameField_, cityField_, genderField_, ageField_, qxNumberField_};
}

// Fields are stacked from the top, while the button and message strip are measured from the
// bottom. The five rows start at 25, 75, 125, 175 and 225 and end at 275. In a form 480 high the
// button starts at 399 and the strip covers 344 to 394, leaving 5 points between them.
void QXAdvancedSearchCriteriaView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const QRectF b = bounds();
    qreal y = kCriteriaFieldsTop;
    for (QXAdvancedSearchFieldLabelView* field : {qxNumberField_, nameField_, ageField_, genderField_, cityField_}) {
        field->setFrame(QRectF(kCriteriaFieldsInset, y, std::max<qreal>(0, b.width() - 2 * kCriteriaFieldsInset), kCriteriaFieldHeight));
        y += kCriteriaFieldHeight;
    }
    const qreal buttonTop = b.height() - kCriteriaSearchButtonBottomMargin - kCriteriaSearchButtonHeight;
    // Rounding keeps the button on whole points: at width 320 the left edge of 52.5 becomes 53.
    searchButton_->setFrame(QRectF(std::round((b.width() - kCriteriaSearchButtonWidth) / 2), buttonTop, kCriteriaSearchButtonWidth,
                                   kCriteriaSearchButtonHeight));
    notificationsView_->setFrame(QRectF(0, buttonTop - 5 - kCriteriaNotificationsHeight, b.width(), kCriteriaNotificationsHeight));
}

QXPubDirQuery QXAdvancedSearchCriteriaView::query() const
{
    QXPubDirQuery merged;
    for (QXAdvancedSearchFieldLabelView* field : allTextFields()) {
        const QXPubDirQuery entries = field->queryDictionary();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            merged.insert(it.key(), it.value());
    }
    return merged;
}

// The loop blanks every text first, so the pickers' "any" texts have to be written after it. The
// pickers also keep values and selected options apart from their text, and these are reset one by
// one: the gender value to "0", both age values to empty.
void QXAdvancedSearchCriteriaView::clearAllTextFields()
{
    for (QXAdvancedSearchFieldLabelView* field : allTextFields())
        field->setText(QString());
    genderField_->setText(criteriaLocalized("dowolna"));
    genderField_->setValue(QStringLiteral("0"));
    genderField_->setSelectedOptionKey(QString());
    ageField_->setText(criteriaLocalized("dowolny"));
    ageField_->setLeftValue(QString());
    ageField_->setRightValue(QString());
    ageField_->setSelectedLeftOptionKey(QString());
    ageField_->setSelectedRightOptionKey(QString());
}

// Asks every field instead of activeTextField_, which is set when editing begins and isn't reset
// when it ends.
void QXAdvancedSearchCriteriaView::dismissKeyboard()
{
    for (QXAdvancedSearchFieldLabelView* field : allTextFields())
        field->textField()->resignFirstResponder();
}

// Starts with the name, the first of allTextFields(), although the number stands above it on
// screen.
void QXAdvancedSearchCriteriaView::makeFirstTextFieldFirstResponder()
{
    nameField_->textField()->becomeFirstResponder();
}

void QXAdvancedSearchCriteriaView::showNoCriteriaLabelAnimated(bool animated)
{
    notificationsLabel_->setText(criteriaLocalized("Podaj choć jedno kryterium"));
    showLabelAnimated(animated);
}

void QXAdvancedSearchCriteriaView::showNoResultsLabelAnimated(bool animated)
{
    notificationsLabel_->setText(criteriaLocalized("Nic nie znaleziono"));
    showLabelAnimated(animated);
}

// Shared by both messages; the caller sets the text first. The animation block captures a guarded
// pointer to the label, not the form, so it can run harmlessly after the label is destroyed.
void QXAdvancedSearchCriteriaView::showLabelAnimated(bool animated)
{
    if (!animated) {
        notificationsLabel_->setAlpha(1);
        return;
    }
    QPointer<ui::Label> label(notificationsLabel_);
    ui::View::animateWithDurationAnimations(kCriteriaShowNoResultsDuration, [label] {
        if (label)
            label->setAlpha(1);
    });
}

// Works for either message, and fades out in half the time that showing takes.
void QXAdvancedSearchCriteriaView::hideNoResultsLabelAnimated(bool animated)
{
    if (!animated) {
        notificationsLabel_->setAlpha(0);
        return;
    }
    QPointer<ui::Label> label(notificationsLabel_);
    ui::View::animateWithDurationAnimations(kCriteriaHideNoResultsDuration, [label] {
        if (label)
            label->setAlpha(0);
    });
}

// Public, so a search can also be started without a tap. It neither checks nor passes any
// criteria.
void QXAdvancedSearchCriteriaView::searchButtonPressed()
{
    if (const auto target = delegate_.lock())
        target->searchButtonPressed();
}
