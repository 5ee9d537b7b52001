/*
 * Assembles a modal panel from a dimming view and a container holding a toolbar over the picker,
 * and slides that container in and out. showInView starts the container one container height below
 * its resting place and animates it up. Both buttons and a touch on the dimmed area end in hide,
 * whose animation completion calls hideAnimationDidStopFinishedContext to detach the panel and
 * queue its deletion. hiding_ spans that way out and blocks a second hide or a late cancel, so the
 * application's begin and end of ignoring touches stay paired.
 */
#include "Framework/QXFramework/QXPickers/QXPickerView.h"

#include "Framework/QXFramework/QXPickers/QXPickerViewDelegate.h"

#include "platform/foundation/Dispatch.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

#include <QPointer>

namespace {

constexpr double kPickerSlideDuration = 0.2; // the platform's default for view animations

} // namespace

QXPickerView::QXPickerView(ui::View* pickerView) : ui::Control(ui::Screen::mainScreen().applicationFrame())
{
    const QRectF b = bounds();
    const qreal w = b.width();
    const qreal h = b.height();

    backgroundView_ = new ui::View(b);
    backgroundView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.7));
    // With interaction off, a touch on the dimmed area falls through to the panel, whose TouchDown
    // action cancels.
    backgroundView_->setUserInteractionEnabled(false);
    backgroundView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);

    // The handlers hold a QPointer, which turns null when the panel is destroyed, so a late event
    // does nothing.
    QPointer<QXPickerView> self(this);
    toolbar_ = new ui::Toolbar(QRectF(0, 0, w, kToolbarHeight));
    toolbar_->setBarStyle(ui::BarStyle::BlackTranslucent);
    toolbar_->setAutoresizingMask(ui::View::FlexibleWidth);
    cancelItem_ = std::make_shared<ui::BarButtonItem>(QStringLiteral("Anuluj"), ui::BarButtonItem::Style::Bordered,
                                                      ui::Target(this), [self](ui::BarButtonItem*) {
                                                          if (self)
                                                              self->cancel();
                                                      });
    auto space = std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::FlexibleSpace, nullptr, nullptr);
    doneItem_ = std::make_shared<ui::BarButtonItem>(QStringLiteral("Gotowe"), ui::BarButtonItem::Style::Done,
                                                    ui::Target(this), [self](ui::BarButtonItem*) {
                                                        if (self)
                                                            self->done();
                                                    });
    toolbar_->setItems({cancelItem_, space, doneItem_});

    // A null picker is replaced by an empty view, so pickerView_ is never null. The picker keeps
    // its x and height but takes the panel's width: one 216 high gives a container of 256.
    pickerView_ = pickerView ? pickerView : new ui::View();
    const QRectF pf = pickerView_->frame();
    pickerView_->setFrame(QRectF(pf.x(), kToolbarHeight, w, pf.height()));
    pickerView_->setAutoresizingMask(ui::View::FlexibleWidth);

    const qreal containerHeight = kToolbarHeight + pf.height();
    containerView_ = new ui::View(QRectF(0, h - containerHeight, w, containerHeight));
    // The flexible top margin keeps the container at the bottom edge when the panel's height
    // changes.
    containerView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
    containerView_->addSubview(toolbar_);
    containerView_->addSubview(pickerView_);

    addSubview(backgroundView_);
    addSubview(containerView_);
    setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);

    // A touch on the darkened area reaches the panel itself.
    addTargetActionForControlEvents(
        ui::Target(this), [self](ui::Control*, ui::Event*) { if (self) self->cancel(); }, ui::ControlEvent::TouchDown);
}

QXPickerView::~QXPickerView() = default;

void QXPickerView::showInView(ui::View* host)
{
    if (!host)
        return;
    // Without this a panel that had been hidden before would ignore the next cancel or hide.
    hiding_ = false;
    setFrame(dynamic_cast<ui::Window*>(host) ? ui::Screen::mainScreen().applicationFrame() : host->bounds());
    backgroundView_->setAlpha(0);
    // At the bottom edge (a panel shown again starts from where it slid out to).
    const qreal containerHeight = containerView_->frame().height();
    // In bounds 460 high with a container of 256, the resting centre is at y 332 and the start at
    // 588, just out of sight below.
    const QPointF rest(bounds().center().x(), bounds().bottom() - containerHeight / 2);
    containerView_->setCenter(QPointF(rest.x(), rest.y() + containerHeight));
    host->addSubview(this);
    host->endEditing(true);
    ui::View::animateWithDurationAnimations(kPickerSlideDuration, [this, rest] {
        backgroundView_->setAlpha(1);
        containerView_->setCenter(rest);
    });
}

void QXPickerView::hide()
{
    if (hiding_)
        return;
    // Stays set after the slide-out too, until showInView clears it.
    hiding_ = true;
    ui::Application::sharedApplication().beginIgnoringInteractionEvents();
    QPointer<QXPickerView> self(this);
    const qreal containerHeight = containerView_->frame().height();
    ui::View::animateWithDurationAnimationsCompletion(
        kPickerSlideDuration,
        [this, containerHeight] {
            backgroundView_->setAlpha(0);
            const QPointF c = containerView_->center();
            containerView_->setCenter(QPointF(c.x(), c.y() + containerHeight));
        },
        [self](bool finished) {
            // If the panel was destroyed during the animation, the completion still has to end the
            // ignoring itself, or the application would stay deaf to touches.
            if (self)
                self->hideAnimationDidStopFinishedContext(QString(), finished, nullptr);
            else
                ui::Application::sharedApplication().endIgnoringInteractionEvents();
        });
}

void QXPickerView::cancel()
{
    // A cancel during the slide-out is dropped, so a panel already closed by "Gotowe" is not also
    // reported as cancelled.
    if (hiding_)
        return;
    cancelled_ = true;
    if (auto delegate = delegate_.lock())
        delegate->pickerViewCancel(this);
    hide();
}

void QXPickerView::done()
{
    hide();
}

void QXPickerView::hideAnimationDidStopFinishedContext(const QString&, bool, void*)
{
    // Balances the begin in hide; an override that skipped the base would leave touches ignored
    // and the panel in its host.
    ui::Application::sharedApplication().endIgnoringInteractionEvents();
    removeFromSuperview();
    // Reports made after this (by subclasses) still find the panel; it goes at the next turn of
    // the event loop, unless it has been shown again meanwhile.
    QPointer<QXPickerView> self(this);
    fnd::dispatchMain([self] {
        if (self && !self->superview())
            delete self.data();
    });
}
