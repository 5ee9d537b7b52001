#pragma once

#include "platform/foundation/Observable.h"

#include <QGraphicsView>

#include <vector>

namespace ui {

class View;

// The desktop window that shows the phone's screen: the screen's scene at 320 x 480 points,
// drawn at the screen's scale. The mouse is the finger; focus changes of the window make the
// application inactive and active again, minimising sends it to the background, closing
// terminates it. The title shows the icon badge and the network-activity indicator. Keys, the
// wheel and input-method text are the user's input (UserInput) as they are handled.
class WindowHost : public QGraphicsView {
public:
    explicit WindowHost(QWidget* parent = nullptr);
    ~WindowHost() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void updateTitle();
    // What a finger at that point of the scene touches.
    View* viewAt(const QPointF& scenePoint) const;
    bool overEmbeddedWidget(const QPointF& scenePoint) const;

    bool pressed_ = false;
    bool shownOnce_ = false;
    std::vector<fnd::Observation> observations_;
};

} // namespace ui
