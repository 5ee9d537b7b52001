/*
 * Stores the keyboard settings of a text input and tells the derived class when one that matters
 * has changed. Setting the keyboard type or secure entry stores the value and then calls a virtual
 * hook, while the other setters only store. A text input inherits this class and overrides the
 * hook to bring its widget up to date, or leaves it empty.
 */
#pragma once

namespace ui {

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };
enum class KeyboardAppearance { Default, Alert };

// The keyboard settings of a text input (text field, text view, search bar). On the desktop
// only secure entry and the keyboard type (as an input hint) change anything.
class TextInputTraits {
public:
    virtual ~TextInputTraits() = default;

    KeyboardType keyboardType() const { return keyboardType_; }
    // The value is stored before the hook runs, so an override that reads the getter sees the new
    // type. The hook runs even when the value is the same as before.
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; textInputTraitsDidChange(); }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { autocapitalization_ = type; }
    TextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(TextAutocorrectionType type) { autocorrection_ = type; }
    KeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(KeyboardAppearance appearance) { keyboardAppearance_ = appearance; }
    bool enablesReturnKeyAutomatically() const { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool enables) { enablesReturnKeyAutomatically_ = enables; }
    bool isSecureTextEntry() const { return secureTextEntry_; }
    // Calls the hook in the same way as the keyboard type, so one override serves both and must
    // read both values.
    void setSecureTextEntry(bool secure) { secureTextEntry_ = secure; textInputTraitsDidChange(); }

protected:
    // Does not say which setting changed.
    virtual void textInputTraitsDidChange() {}

private:
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    // This enum has no Default value, so the starting value is named outright.
    TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
    KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
    bool enablesReturnKeyAutomatically_ = false;
    bool secureTextEntry_ = false;
};

} // namespace ui
