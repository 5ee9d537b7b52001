#pragma once

#include <QLineEdit>
#include <QPointer>

namespace ui {

class TextField;

// The Qt line edit inside a TextField: asks the field (and so its delegate) before any change
// the user makes, reports the changes, and takes focus only as the field's first responder.
class TextFieldEditor : public QLineEdit {
public:
    explicit TextFieldEditor(TextField* owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QPointer<TextField> owner_;
};

} // namespace ui
