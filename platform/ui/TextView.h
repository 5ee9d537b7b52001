#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Range.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/View.h"

#include <QFlags>
#include <QUrl>

#include <memory>

class QGraphicsProxyWidget;
class QTextEdit;

namespace ui {

class TextViewEditor;

inline const QString TextViewTextDidBeginEditingNotification = QStringLiteral("UITextViewTextDidBeginEditingNotification");
inline const QString TextViewTextDidChangeNotification = QStringLiteral("UITextViewTextDidChangeNotification");
inline const QString TextViewTextDidEndEditingNotification = QStringLiteral("UITextViewTextDidEndEditingNotification");

enum class DataDetectorType : unsigned { None = 0, PhoneNumber = 1u << 0, Link = 1u << 1, Address = 1u << 2, CalendarEvent = 1u << 3, All = ~0u };
Q_DECLARE_FLAGS(DataDetectorTypes, DataDetectorType)

// A multi-line text, editable or read-only: a Qt text editor embedded in the view. A read-only
// text view that detects links shows the web addresses in its text as links that open through
// the application. Editing works like the text field's: first responder, delegate asked
// before each change, keyboard notifications.
class TextView : public View, public TextInputTraits {
public:
    explicit TextView(const QRectF& frame = QRectF());
    ~TextView() override;

    QString text() const;
    void setText(const QString& text);
    Font font() const { return font_; }
    void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    DataDetectorTypes dataDetectorTypes() const { return detectorTypes_; }
    void setDataDetectorTypes(DataDetectorTypes types);
    Range selectedRange() const;
    void setSelectedRange(const Range& range);
    bool hasText() const { return !text().isEmpty(); }
    void scrollRangeToVisible(const Range& range);
    QSizeF contentSize() const;
    QPointF contentOffset() const;
    void setContentOffset(const QPointF& offset);

    std::weak_ptr<TextViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // A text view keeps its touches (a tap starts editing).
    void touchesBeganWithEvent(const TouchSet&, Event*) override {}
    void touchesMovedWithEvent(const TouchSet&, Event*) override {}
    void touchesEndedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesCancelledWithEvent(const TouchSet&, Event*) override {}
    void layoutSubviews() override;

    QTextEdit* textEdit() const;

    // Called by the editor.
    bool shouldChangeText(const Range& range, const QString& replacement);
    void textDidChangeByUser();

    // The text with its web addresses as HTML links (what a link-detecting view shows).
    static QString htmlWithLinks(const QString& text);

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    void textInputTraitsDidChange() override {}

private:
    void refreshDocument();
    void linkActivated(const QUrl& url);

    TextViewEditor* editor_ = nullptr;
    QGraphicsProxyWidget* proxy_ = nullptr;
    QString text_;
    Font font_ = Font::systemFontOfSize(12);
    Color textColor_ = Color::blackColor();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    DataDetectorTypes detectorTypes_ = DataDetectorType::None;
    bool editing_ = false;
    bool settingText_ = false;
    std::weak_ptr<TextViewDelegate> delegate_;
};

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::DataDetectorTypes)
