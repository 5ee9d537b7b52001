/*
 * Lays the toolbox over the current module inside one scroll view: the module's view at the back,
 * then a dark shade, the navigation bar and the icon sections. The layout pass puts the icons into
 * their grids and stacks the sections downwards, each starting where the one above ends, so their
 * order in that pass matters. Showing and hiding share one routine that runs the change, with or
 * without animation, and then tells the delegate. A hidden flag keeps layout from disturbing
 * sections that have been moved away.
 */
#include "shell/toolbox/QXToolboxMainView.h"

#include "shell/QXBaseModuleController.h"
#include "shell/toolbox/QXToolboxModuleView.h"
#include "shell/toolbox/QXToolboxView.h"

#include "Framework/QXFramework/QXGridView/QXGridView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"

#include <QPointer>

#include <algorithm>

namespace {

const ui::Color kSectionColor = ui::Color::rgb255(32, 33, 35);
constexpr int kColumns = 5;
constexpr int kFirstLineButtons = 5;

// Adds to the transform already there, so moves accumulate: a shift of -480 followed by one of 480
// ends where it began.
void translateBy(ui::View* view, qreal dx, qreal dy)
{
    view->setTransform(view->transform() * QTransform::fromTranslate(dx, dy));
}

} // namespace

QXToolboxMainView::QXToolboxMainView(const QRectF& frame, std::shared_ptr<QXBaseModuleController> moduleController,
                                     std::vector<QXToolboxModuleView*> buttons, int appsNum)
    : ui::ScrollView(frame), moduleController_(std::move(moduleController))
{
    setBounces(false);
    setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    // The toolbox opens above every module, web pages included.
    ui::Application::sharedApplication().beginCoveringNativeViews();
    setBackgroundColor(ui::Color());
    if (moduleController_) {
        ui::View* moduleView = moduleController_->view();
        // The transform is cleared before the frame is set, so a shift left on the module's view
        // does not displace it here.
        moduleView->setTransform(QTransform());
        moduleView->setFrame(frame);
        addSubview(moduleView);
    }
    shade_ = new ui::Control(QRectF());
    shade_->setBackgroundColor(ui::Color(Qt::black));
    shade_->setAlpha(0.66);
    addSubview(shade_);
    navigationBar_ = new ui::NavigationBar();
    addSubview(navigationBar_);
    toolboxView_ = new QXToolboxView(QRectF(), kColumns, 0);
    separator_ = new ui::ImageView(ui::Image::imageNamed(QStringLiteral("toolbox_separator.png")));
    appsView_ = new QXToolboxView(QRectF(), kColumns, 0);
    fillView_ = new ui::View(QRectF());
    firstLineView_ = new QXToolboxView(QRectF(), kColumns, 0);
    // Adding order is stacking order. The first line goes in last and so lies on top, and the
    // other sections slide out from behind it.
    for (ui::View* section : {static_cast<ui::View*>(toolboxView_), static_cast<ui::View*>(separator_),
                              static_cast<ui::View*>(appsView_), fillView_, static_cast<ui::View*>(firstLineView_)}) {
        if (section != separator_)
            section->setBackgroundColor(kSectionColor);
        addSubview(section);
    }
    appsIndicator_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::White);
    appsIndicator_->setHidesWhenStopped(true);
    addSubview(appsIndicator_);
    // This only sorts the icons into two lists; they enter the grids in the layout pass.
    setButtons(std::move(buttons), appsNum);
    foregroundObservation_ = fnd::NotificationCenter::defaultCenter().addObserver(
        kWillEnterForegroundNotification, nullptr, [this](const fnd::Notification&) { layoutSubviews(); });
}

QXToolboxMainView::~QXToolboxMainView()
{
    // The observer's handler holds a bare pointer to this view, so it has to go before the view
    // does.
    fnd::NotificationCenter::defaultCenter().removeObserver(foregroundObservation_);
    // The delegate removes the toolbox as soon as its hide begins: the animation's end never comes.
    for (; movesIgnoring_ > 0; --movesIgnoring_)
        ui::Application::sharedApplication().endIgnoringInteractionEvents();
    ui::Application::sharedApplication().endCoveringNativeViews();
    // Icons already in a grid are left to their parent view. Those never placed, such as web
    // application icons still waiting for readiness, have no parent and are deleted here.
    deleteLooseButtons();
    // The module's view belongs to the module, which goes on showing it.
    if (moduleController_ && moduleController_->isViewLoaded() && moduleController_->view()->superview() == this)
        moduleController_->view()->removeFromSuperview();
}

void QXToolboxMainView::setButtons(std::vector<QXToolboxModuleView*> buttons, int appsNum)
{
    // Web application icons are the last `appsNum` of the list: 12 buttons with 3 apps split into
    // 9 and 3. The clamp keeps the split inside the list, so a count of 20 makes all 12 apps and a
    // negative one makes none.
    const auto split = buttons.end() - std::clamp<std::ptrdiff_t>(appsNum, 0, std::ssize(buttons));
    toolboxButtons_.assign(buttons.begin(), split);
    appButtons_.assign(split, buttons.end());
}

// The lists keep their pointers to deleted icons, so a caller must replace the lists afterwards or
// be done with them.
void QXToolboxMainView::deleteLooseButtons()
{
    for (auto* list : {&toolboxButtons_, &appButtons_})
        for (QXToolboxModuleView* button : *list)
            if (!button->superview())
                delete button;
}

// Detaching comes first because only icons without a parent are deleted. The lists are then
// replaced before layout reads them again. While the toolbox is hidden the layout pass returns at
// once, and the new icons stay unplaced until a later one.
void QXToolboxMainView::reloadWithModuleButtons(std::vector<QXToolboxModuleView*> buttons, int appsNum)
{
    // The old icons leave their grids and go; the new ones are placed by the layout pass.
    for (auto* list : {&toolboxButtons_, &appButtons_})
        for (QXToolboxModuleView* button : *list)
            button->removeFromSuperview();
    deleteLooseButtons();
    setButtons(std::move(buttons), appsNum);
    layoutSubviews();
}

// The first line is left out because it stays in place while the others slide in at the first
// showing; hiding moves it too.
std::vector<ui::View*> QXToolboxMainView::slidingViews() const
{
    return {toolboxView_, separator_, appsView_, fillView_};
}

void QXToolboxMainView::layoutSubviews()
{
    // Laying out now would reset the transform and frames that hold the sections off screen.
    if (toolboxHidden_)
        return;
    const qreal width = bounds().width();
    const qreal height = bounds().height();
    toolboxView_->setTransform(QTransform());
    if (moduleController_)
        moduleController_->view()->setFrame(bounds());

    // Each icon section is sized in two steps: first its width with no height, then, once the
    // icons are in, the height read back from its grid.
    firstLineView_->setFrame(QRectF(0, 0, width, 0));
    for (std::size_t i = 0; i < toolboxButtons_.size() && i < std::size_t(kFirstLineButtons); ++i)
        firstLineView_->gridView()->addViewAnimated(toolboxButtons_[i], false);
    firstLineView_->setFrameKeepingGrid(QRectF(0, kFirstLineOffset, width, firstLineView_->gridView()->frame().height()));

    toolboxView_->setFrame(QRectF(0, firstLineView_->frame().bottom(), width, 0));
    // Continues where the first line stopped: of 8 icons, 0 to 4 are in the first line and 5 to 7
    // here. With five or fewer this section gets none.
    for (std::size_t i = kFirstLineButtons; i < toolboxButtons_.size(); ++i)
        toolboxView_->gridView()->addViewAnimated(toolboxButtons_[i], false);
    toolboxView_->setFrameKeepingGrid(QRectF(0, firstLineView_->frame().bottom(), width,
                                             toolboxView_->gridView()->frame().height() + 15));

    separator_->setFrame(QRectF(0, toolboxView_->frame().bottom(), width, 4));

    appsView_->setFrame(QRectF(0, separator_->frame().bottom(), width, 0));
    // An unset readiness callback counts as not ready. The indicator then runs and the icons wait
    // in their list for a later layout pass.
    if (webAppsReady_ && webAppsReady_()) {
        for (QXToolboxModuleView* button : appButtons_)
            appsView_->gridView()->addViewAnimated(button, false);
        appsIndicator_->stopAnimating();
        appsView_->setFrameKeepingGrid(QRectF(0, separator_->frame().bottom(), width, appsView_->gridView()->frame().height() + 15));
    } else {
        appsIndicator_->startAnimating();
        appsView_->setFrameKeepingGrid(QRectF(0, separator_->frame().bottom(), width, appsView_->gridView()->frame().height()));
    }
    appsIndicator_->setCenter(appsView_->frame().center() + QPointF(0, 60));

    const qreal appsBottom = appsView_->frame().bottom();
    // Covers what the sections leave free and reaches 19 past the bottom edge: with a height of
    // 480 and the apps ending at 300, it is 199 tall. When the sections already fill the height it
    // is empty.
    fillView_->setFrame(appsBottom < height ? QRectF(0, appsBottom, width, height + 19 - appsBottom) : QRectF());
    setContentSize(QSizeF(width, appsBottom));

    // The sections already have their final frames, so the opening only shifts them up by one
    // height and animates them back. Clearing the flag first keeps later layout passes from
    // repeating it.
    if (firstShow_) {
        firstShow_ = false;
        for (ui::View* view : slidingViews())
            translateBy(view, 0, -height);
        ui::View::animateWithDurationAnimations(kSlideDuration, [this, height] {
            for (ui::View* view : slidingViews())
                translateBy(view, 0, height);
        });
    }
}

void QXToolboxMainView::showToolboxAnimated(bool animated)
{
    auto change = [this] {
        toolboxHidden_ = false;
        navigationBar_->setAlpha(1.0);
        shade_->setAlpha(0.66);
        toolboxView_->setTransform(QTransform());
    };
    runMove(animated, ui::AnimationOption::CurveEaseIn, change, [this, delegate = delegate_] {
        if (const auto strong = delegate.lock())
            strong->toolboxMainViewToolboxDidShow(this);
    });
}

void QXToolboxMainView::hideAnimated(bool animated)
{
    const qreal height = bounds().height();
    auto change = [this, height] {
        // Set before the shifts, so that a layout pass during the move returns early. At a height
        // of 480 the sections go up by 540, beyond the top edge.
        toolboxHidden_ = true;
        for (ui::View* view : {static_cast<ui::View*>(firstLineView_), static_cast<ui::View*>(toolboxView_),
                               static_cast<ui::View*>(separator_), static_cast<ui::View*>(appsView_), fillView_})
            translateBy(view, 0, -(height + 60));
        navigationBar_->setAlpha(0);
        shade_->setAlpha(0);
        translateBy(toolboxView_, 75, 0);
    };
    // The delegate is held weakly, so one released during the move is simply not told.
    runMove(animated, ui::AnimationOption::CurveEaseOut, change, [this, delegate = delegate_] {
        if (const auto strong = delegate.lock())
            strong->toolboxMainViewDidHide(this);
    });
}

void QXToolboxMainView::runMove(bool animated, ui::AnimationOptions curve, const std::function<void()>& change,
                                std::function<void()> ended)
{
    // Without animation both steps run before the call returns, so the delegate hears of the end
    // while the caller is still inside show or hide.
    if (!animated) {
        change();
        ended();
        return;
    }
    // The application ignores taps while the toolbox moves; each move ends only its own ignoring.
    ui::Application::sharedApplication().beginIgnoringInteractionEvents();
    // Counts the moves under way, so the destructor can end the ignoring for those whose
    // completion will find the view gone.
    ++movesIgnoring_;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(kSlideDuration, 0, curve, change,
                                                                  [self = QPointer<QXToolboxMainView>(this), ended = std::move(ended)](bool) {
                                                                      // The view may be deleted during the animation. Its
                                                                      // destructor has then already restored the taps, and
                                                                      // `ended` holds a bare pointer to the view, so
                                                                      // nothing more may run.
                                                                      if (!self)
                                                                          return;
                                                                      if (self->movesIgnoring_ > 0) {
                                                                          --self->movesIgnoring_;
                                                                          ui::Application::sharedApplication().endIgnoringInteractionEvents();
                                                                      }
                                                                      // Comes last because the delegate may release the
                                                                      // view in answer; nothing after it touches the view.
                                                                      ended();
                                                                  });
}
