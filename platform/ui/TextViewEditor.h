#pragma once

#include <QPointer>
#include <QTextBrowser>

namespace ui {

class TextView;

// The Qt text editor inside a TextView: asks the view before any change the user makes,
// reports changes, and hands link clicks to the view.
class TextViewEditor : public QTextBrowser {
public:
    explicit TextViewEditor(TextView* owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QPointer<TextView> owner_;
};

} // namespace ui
