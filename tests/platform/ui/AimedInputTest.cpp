// Input lands on what was on screen when the user aimed: a click on what came or moved there by
// itself a moment ago does nothing, an alert that came by itself answers no key or click in its
// first moment, and text from an input method goes where keys go. The user's own changes (a
// turn of the wheel) are no surprise and take the next click at once.
#include "UiTestSupport.h"

#include "platform/foundation/IndexSet.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AimedPress.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/WindowHost.h"

#include <QGuiApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using ui::IndexPath;
using ui::TableView;

class Names : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    qsizetype tableViewNumberOfRowsInSection(TableView*, qsizetype) override { return names.size(); }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(TableView* table, const IndexPath& path) override
    {
        auto* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("Name"));
        if (!cell)
            cell = new ui::TableViewCell(ui::TableViewCellStyle::Subtitle, QStringLiteral("Name"));
        if (!fillsOnDisplay)
            fill(cell, path);
        return cell;
    }
    void tableViewWillDisplayCellForRowAtIndexPath(TableView*, ui::TableViewCell* cell, const IndexPath& path) override
    {
        if (fillsOnDisplay)
            fill(cell, path);
    }
    void fill(ui::TableViewCell* cell, const IndexPath& path)
    {
        cell->textLabel()->setText(names[path.row()]);
        cell->detailTextLabel()->setText(descriptions.value(names[path.row()]));
    }
    // Rows known by their contacts, as the screens' lists know theirs; otherwise by what they
    // show.
    QVariant tableViewIdentityForRowAtIndexPath(TableView*, const IndexPath& path) override
    {
        return identified ? QVariant(names[path.row()]) : QVariant();
    }
    // A row with a description grows to this height, when set, from where it stands.
    qreal tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& path) override
    {
        return descriptions.contains(names[path.row()]) ? describedRowHeight : -1;
    }
    void tableViewDidSelectRowAtIndexPath(TableView* table, const IndexPath& path) override
    {
        opened << names[path.row()];
        table->deselectRowAtIndexPathAnimated(path, false);
    }
    QStringList names;
    QHash<QString, QString> descriptions;
    bool identified = false;
    bool fillsOnDisplay = false; // the cells are filled as they are displayed, not as they are made
    qreal describedRowHeight = -1;
    QStringList opened;
};

// A layer over the screen that only holds what comes over it (a banner): elsewhere it lets the
// press through to what lies under it.
class Overlay : public ui::View {
public:
    using ui::View::View;
    ui::View* hitTestWithEvent(const QPointF& point, ui::Event* event) override
    {
        ui::View* hit = ui::View::hitTestWithEvent(point, event);
        return hit == this ? nullptr : hit;
    }
};

class AimedInputTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host = std::make_unique<ui::WindowHost>();
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    void TearDown() override
    {
        host.reset();
        UiTest::TearDown();
    }
    // A click of the mouse where `point` of `view` is drawn now.
    void clickAt(ui::View* view, const QPointF& point)
    {
        ui::TestDriver::layout();
        QTest::mouseClick(host->viewport(), Qt::LeftButton, {}, host->mapFromScene(ui::TestDriver::screenPoint(view, point)));
    }
    void clickAt(ui::View* view) { clickAt(view, view->bounds().center()); }
    // Something the user did not do, happening now: a timer of the clock fires, and the window
    // lays out what changed in the same moment.
    void byItself(std::function<void()> change)
    {
        clock_->schedule(fnd::Duration(0), std::move(change));
        clock_->advance(fnd::Duration(0));
        ui::TestDriver::layout();
    }
    void advance(double seconds) { clock_->advance(fnd::seconds(seconds)); }
    // The list of contacts under the bar, settled.
    void showList(const QStringList& names)
    {
        model = std::make_shared<Names>();
        model->names = names;
        table = new TableView(QRectF(0, 64, 320, 416));
        window()->addSubview(table);
        table->setDataSource(model);
        table->setDelegate(model);
        table->reloadData();
        overlay = new Overlay(window()->bounds());
        window()->addSubview(overlay);
        ui::TestDriver::waitUntilAtRest(overlay);
        ui::TestDriver::waitUntilAtRest(table, QPointF(10, 10));
    }
    QPointF rowCentre(qsizetype row) const { return table->rectForRowAtIndexPath(IndexPath(row, 0)).center(); }
    // The row a press at a point of the screen falls on, and where that row is laid out.
    struct Drawn {
        QString row;
        QRectF place;
        bool operator==(const Drawn&) const = default;
    };
    Drawn drawnAt(const QPointF& screen)
    {
        ui::TestDriver::layout();
        const ui::View* hit = window()->hitTestWithEvent(window()->convertPointFromScreen(screen), nullptr);
        for (const ui::View* v = hit; v; v = v->superview())
            if (auto* cell = dynamic_cast<const ui::TableViewCell*>(v))
                return {const_cast<ui::TableViewCell*>(cell)->textLabel()->text(),
                        QRectF(ui::TestDriver::screenPoint(cell, QPointF()),
                               ui::TestDriver::screenPoint(cell, QPointF(cell->bounds().width(), cell->bounds().height())))};
        return {};
    }

    std::unique_ptr<ui::WindowHost> host;
    std::shared_ptr<Names> model;
    ui::View* overlay = nullptr;
    ui::ScrollView* pages = nullptr;
    TableView* table = nullptr;
};

const QStringList kContacts = {QStringLiteral("Ania"),   QStringLiteral("Bartek"), QStringLiteral("Celina"),
                               QStringLiteral("Darek"),  QStringLiteral("Echo"),   QStringLiteral("Franek"),
                               QStringLiteral("Grażyna"), QStringLiteral("Henryk"), QStringLiteral("Irena")};

// Each change comes while the user aims at Echo's row, by itself or as the user's input elsewhere
// is handled; the clicks that follow in the first moment open nothing (a row filled in Echo's
// place takes as long to be seen as one that slid there), and once the screen has settled a click
// opens what is there.
TEST_F(AimedInputTest, AClickOnWhatCameOrMovedThereByItselfAMomentAgoOpensNothing)
{
    struct Case {
        const char* what;
        std::vector<double> clicksAfter; // seconds after the change began
        std::function<void()> change;
        QString thereAfter; // what a click at Echo's old place opens once the change is seen
        bool afterTheUsersClick = false; // the user has just clicked elsewhere
    };
    const auto bannerIn = [this](ui::View* layer) {
        auto* banner = new ui::Button(QRectF(0, 480, 320, 240));
        banner->setTitleForState(QStringLiteral("Reklama: nowi znajomi czekają"), ui::ControlStateFlag::Normal);
        banner->addTargetActionForControlEvents(
            ui::Target(), [this](ui::Control*, ui::Event*) { model->opened << QStringLiteral("reklama"); },
            ui::ControlEvent::TouchUpInside);
        layer->addSubview(banner);
        ui::View::animateWithDurationAnimations(0.3, [banner] { banner->setFrame(QRectF(0, 240, 320, 240)); });
    };
    const Case cases[] = {
        {"the banner slides in over the bottom rows", {0.27, 0.53}, [&] { bannerIn(window()); }, QStringLiteral("reklama")},
        {"the banner slides in over them in a layer of its own, a moment after the user's click elsewhere",
         {0.27, 0.53},
         [&] { bannerIn(overlay); },
         QStringLiteral("reklama"),
         true},
        {"the notifications block pushes the rows down",
         {0.26},
         [this] {
             QList<IndexPath> block;
             for (int i = 0; i < 6; ++i) {
                 model->names.insert(i, QStringLiteral("Powiadomienie %1").arg(i + 1));
                 block << IndexPath(i, 0);
             }
             table->insertRowsAtIndexPathsWithRowAnimation(block, ui::TableViewRowAnimation::Fade);
         },
         QStringLiteral("Powiadomienie 5")},
        {"a status change re-sorts the list",
         {0.05, 0.4},
         [this] {
             // Echo comes online and goes up; Franek, away no more, takes Echo's place.
             const QStringList before = model->names;
             model->names.move(4, 1);
             model->names.move(5, 4);
             table->beginUpdates();
             for (qsizetype row = 0; row < before.size(); ++row)
                 if (const qsizetype to = model->names.indexOf(before[row]); to != row)
                     table->moveRowAtIndexPathToIndexPath(IndexPath(row, 0), IndexPath(to, 0));
             table->endUpdates();
         },
         QStringLiteral("Franek")},
        {"an entry sorts in above and the list, which names no rows, fills its cells in place",
         {0.1, 0.45},
         [this] {
             model->names.insert(2, QStringLiteral("Nowy wpis"));
             table->reloadData();
         },
         QStringLiteral("Darek")},
        {"likewise in a list that fills its cells as they are displayed",
         {0.1, 0.45},
         [this] {
             model->fillsOnDisplay = true;
             model->names.insert(2, QStringLiteral("Nowy wpis"));
             table->reloadData();
         },
         QStringLiteral("Darek")},
        {"the user's own post sorts in above as the user's click elsewhere is handled",
         {0.1, 0.45},
         [this] {
             const ui::UserInput::Scope input;
             model->names.insert(2, QStringLiteral("Nowy wpis"));
             table->reloadData();
         },
         QStringLiteral("Darek"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::View::setAnimationsEnabled(true);
        showList(kContacts);
        const QPointF echo = rowCentre(4);
        if (c.afterTheUsersClick)
            clickAt(window(), QPointF(160, 30));
        byItself(c.change);
        double elapsed = 0;
        for (double at : c.clicksAfter) {
            advance(at - elapsed);
            elapsed = at;
            clickAt(table, echo);
        }
        EXPECT_EQ(model->opened, QStringList()) << "a click aimed at Echo opened what came there";

        // Every change here rests within 0.3 s; half a second later a person has seen it.
        advance(0.3 + 0.5 - elapsed);
        clickAt(table, echo);
        EXPECT_EQ(model->opened, QStringList{c.thereAfter}) << "the screen at rest takes clicks once seen";
        ui::View::setAnimationsEnabled(false);
        for (ui::View* view : std::vector<ui::View*>(window()->subviews()))
            delete view;
    }
}

// What stood still under the pointer takes a click at once, whatever the views that show it went
// through by themselves: each click comes a fixed moment after the change, as a person's would,
// without waiting for the screen to settle. Only another row come into the place aimed at
// takes none.
TEST_F(AimedInputTest, AClickOnWhatStoodStillLandsAtOnce)
{
    QStringList contacts = kContacts;
    for (int i = 1; i <= 11; ++i)
        contacts << QStringLiteral("Kontakt %1").arg(i);
    struct Case {
        const char* what;
        bool identified; // rows known by their contacts (else by what they show)
        bool askedFor;   // the list, empty till then, is filled in answer to the user's search
        std::function<void()> change;
        QString there; // what is drawn at Echo's place after the change
        qreal grownBy = 0; // how much taller Echo's row is then, from the same top
    };
    const QString echo = QStringLiteral("Echo");
    const Case cases[] = {
        {"the list reloaded with a fade, every row made anew", false, false,
         [this] { table->reloadSectionsWithRowAnimation(fnd::IndexSet::fromIndex(0), ui::TableViewRowAnimation::Fade); },
         echo},
        {"a contact's row reloaded in place for a new description", true, false,
         [this] {
             model->descriptions.insert(QStringLiteral("Echo"), QStringLiteral("Na urlopie"));
             table->reloadRowsAtIndexPathsWithRowAnimation({IndexPath(4, 0)}, ui::TableViewRowAnimation::Fade);
         },
         echo},
        {"a contact's row grown from where it stands for a new description", true, false,
         [this] {
             model->describedRowHeight = table->rowHeight() + 7;
             model->descriptions.insert(QStringLiteral("Echo"), QStringLiteral("Na urlopie"));
             table->reloadRowsAtIndexPathsWithRowAnimation({IndexPath(4, 0)}, ui::TableViewRowAnimation::Fade);
         },
         echo, 7},
        {"a page put before the one shown", true, false,
         [this] {
             pages->setContentSize(QSizeF(640, pages->bounds().height()));
             table->setFrame(table->frame().translated(320, 0));
             pages->setContentOffset(QPointF(320, 0));
         },
         echo},
        {"older rows merged above while the rows keep their place", true, false,
         [this] {
             for (int i = 1; i <= 3; ++i)
                 model->names.prepend(QStringLiteral("Starszy %1").arg(i));
             table->reloadData();
             table->setContentOffset(table->contentOffset() + QPointF(0, 3 * table->rowHeight()));
         },
         echo},
        {"results filling the empty list in answer to the user's search", false, true, {}, echo},
        {"another row slid into the place aimed at", true, false,
         [this] {
             model->names.insert(4, QStringLiteral("Nowy"));
             table->insertRowsAtIndexPathsWithRowAnimation({IndexPath(4, 0)}, ui::TableViewRowAnimation::Top);
         },
         QStringLiteral("Nowy")},
    };
    for (const Case& c : cases) {
        for (const double at : {0.1, 0.3}) {
            SCOPED_TRACE(testing::Message() << c.what << ", clicked " << at << " s after");
            ui::View::setAnimationsEnabled(true);
            model = std::make_shared<Names>();
            model->identified = c.identified;
            if (!c.askedFor)
                model->names = contacts;
            pages = new ui::ScrollView(QRectF(0, 64, 320, 416));
            pages->setContentSize(pages->bounds().size());
            window()->addSubview(pages);
            table = new TableView(pages->bounds());
            pages->addSubview(table);
            table->setDataSource(model);
            table->setDelegate(model);
            table->reloadData();
            auto* search = new ui::Button(QRectF(0, 20, 320, 44));
            search->setTitleForState(QStringLiteral("Szukaj"), ui::ControlStateFlag::Normal);
            search->addTargetActionForControlEvents(
                ui::Target(),
                [&](ui::Control*, ui::Event*) {
                    clock_->schedule(fnd::seconds(0.2), [&] {
                        model->names = contacts;
                        table->reloadData();
                    });
                },
                ui::ControlEvent::TouchUpInside);
            window()->addSubview(search);
            ui::TestDriver::waitUntilAtRest(search);
            ui::TestDriver::waitUntilAtRest(table, QPointF(10, 10));
            const qreal h = table->rowHeight();
            const QRectF place(ui::TestDriver::screenPoint(table, QPointF(0, 4 * h)),
                               ui::TestDriver::screenPoint(table, QPointF(320, 5 * h)));
            ASSERT_EQ(drawnAt(place.center()), c.askedFor ? Drawn{} : (Drawn{echo, place}));

            if (c.askedFor) {
                clickAt(search);
                advance(0.2); // the answer comes and fills the list
            } else {
                byItself(c.change);
            }
            advance(at);
            if (c.there == echo)
                ASSERT_EQ(drawnAt(place.center()), (Drawn{echo, place.adjusted(0, 0, 0, c.grownBy)})) << "Echo kept its place";
            else
                ASSERT_NE(drawnAt(place.center()), (Drawn{echo, place})) << "another row came";
            clickAt(window(), window()->convertPointFromScreen(place.center()));
            EXPECT_EQ(model->opened, c.there == echo ? QStringList{echo} : QStringList());
            ui::View::setAnimationsEnabled(false);
            for (ui::View* view : std::vector<ui::View*>(window()->subviews()))
                delete view;
        }
    }
}

// An update that slides or fades another row into the place aimed at (a row inserted there, or
// pushed or moved into it) changes what the click lands on as much as a reload, whether the
// user's own click elsewhere asked for it or it arrived by itself: the clicks at Echo's place
// in the moment after (0.1 s and 0.45 s) open nothing, while the row that stood still takes one
// at once; once the list could be seen, a click opens what is there.
TEST_F(AimedInputTest, ARowAnUpdateBringsIntoThePlaceAimedAtTakesNoClickInItsFirstMoment)
{
    const auto insertAt = [this](qsizetype row) {
        model->names.insert(row, QStringLiteral("Nowy"));
        table->insertRowsAtIndexPathsWithRowAnimation({IndexPath(row, 0)}, ui::TableViewRowAnimation::Fade);
    };
    const auto moveTo = [this](qsizetype from, qsizetype to) {
        model->names.move(from, to);
        table->moveRowAtIndexPathToIndexPath(IndexPath(from, 0), IndexPath(to, 0));
    };
    struct Case {
        const char* what;
        std::function<void()> update;
        QString there; // what stands at Echo's place after the update
    };
    const Case cases[] = {
        {"a row inserted in the place", [&] { insertAt(4); }, QStringLiteral("Nowy")},
        {"a row inserted above, the rows under it sliding down", [&] { insertAt(2); }, QStringLiteral("Darek")},
        {"a lower row moved into the place", [&] { moveTo(7, 4); }, QStringLiteral("Henryk")},
        {"a lower row moved up past the place, the rows between sliding down", [&] { moveTo(6, 1); }, QStringLiteral("Darek")},
    };
    for (const Case& c : cases) {
        for (const bool byTheUsersClick : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (byTheUsersClick ? ", at the user's click elsewhere" : ", arrived"));
            ui::View::setAnimationsEnabled(true);
            showList(kContacts);
            auto* elsewhere = new ui::Button(QRectF(0, 20, 320, 44));
            elsewhere->addTargetActionForControlEvents(
                ui::Target(), [&c](ui::Control*, ui::Event*) { c.update(); }, ui::ControlEvent::TouchUpInside);
            window()->addSubview(elsewhere);
            ui::TestDriver::waitUntilAtRest(elsewhere);
            const QPointF echo = rowCentre(4);
            const QPointF stillRow = rowCentre(0);
            if (byTheUsersClick)
                clickAt(elsewhere);
            else
                byItself(c.update);

            advance(0.1);
            clickAt(table, stillRow);
            clickAt(table, echo);
            advance(0.35);
            clickAt(table, echo);
            EXPECT_EQ(model->opened, QStringList{QStringLiteral("Ania")}) << "a click aimed at Echo opened what came there";

            advance(0.35);
            clickAt(table, echo);
            EXPECT_EQ(model->opened, (QStringList{QStringLiteral("Ania"), c.there})) << "the list seen takes no click";
            ui::View::setAnimationsEnabled(false);
            for (ui::View* view : std::vector<ui::View*>(window()->subviews()))
                delete view;
        }
    }
}

// What the user moves is where the user looks: a list turned by the wheel, or a row the user's
// own click brought into a place that showed nothing, takes the next click at once.
TEST_F(AimedInputTest, WhatTheUserMovedTakesTheNextClickAtOnce)
{
    QStringList names;
    for (int i = 0; i < 40; ++i)
        names << QStringLiteral("Kontakt %1").arg(i);
    showList(names);
    QWheelEvent wheel(host->mapFromScene(ui::TestDriver::screenPoint(table, rowCentre(3))),
                      host->mapToGlobal(host->mapFromScene(ui::TestDriver::screenPoint(table, rowCentre(3)))), QPoint(),
                      QPoint(0, -120 * 3), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(host->viewport(), &wheel);
    ASSERT_EQ(table->contentOffset().y(), 120);
    clickAt(table, rowCentre(3));
    EXPECT_EQ(model->opened, QStringList{QStringLiteral("Kontakt 3")});

    names.resize(2);
    model->names = names;
    table->reloadData();
    table->setContentOffset(QPointF());
    ui::TestDriver::waitUntilAtRest(table, QPointF(10, 10));
    auto* more = new ui::Button(QRectF(0, 20, 320, 44));
    window()->addSubview(more);
    ui::TestDriver::waitUntilAtRest(more);
    more->addTargetActionForControlEvents(
        ui::Target(),
        [this](ui::Control*, ui::Event*) {
            model->names.insert(1, QStringLiteral("Nowy"));
            table->insertRowsAtIndexPathsWithRowAnimation({IndexPath(1, 0)}, ui::TableViewRowAnimation::None);
        },
        ui::ControlEvent::TouchUpInside);
    clickAt(more);
    clickAt(table, rowCentre(2));
    EXPECT_EQ(model->opened, (QStringList{QStringLiteral("Kontakt 3"), QStringLiteral("Kontakt 1")}));
}

// A list that reloads by itself (fetched pictures, an answer to a search) with the rows it
// showed moves nothing: a click aimed at a row a moment later opens it.
TEST_F(AimedInputTest, AListReloadedByItselfWithWhatItShowedTakesTheNextClickAtOnce)
{
    showList(kContacts);
    byItself([this] { table->reloadData(); });
    clickAt(table, rowCentre(4));
    EXPECT_EQ(model->opened, QStringList{QStringLiteral("Echo")});
}

struct Returns : ui::TextFieldDelegate {
    bool textFieldShouldReturn(ui::TextField* field) override
    {
        sent << field->text();
        field->setText(QString());
        return true;
    }
    QStringList sent;
};

struct Clicks : ui::AlertViewDelegate {
    void alertViewClickedButtonAtIndex(ui::AlertView*, qsizetype index) override { clicked.push_back(index); }
    std::vector<qsizetype> clicked;
};

// The outage alert comes while the user types a text: what is typed and the Return meant to
// send it in the alert's first moment go to the field, and a click there presses nothing; once
// the alert has been seen, keys answer it and no longer reach the field behind.
TEST_F(AimedInputTest, AnAlertThatCameByItselfAnswersNoKeyOrClickInItsFirstMoment)
{
    // Long after the start, which the window's first content answers.
    advance(ui::AimedPress::kAnswerSeconds + 1);
    auto* field = new ui::TextField(QRectF(20, 430, 280, 32));
    window()->addSubview(field);
    const auto returns = std::make_shared<Returns>();
    field->setDelegate(returns);
    clickAt(field); // too early: it has just come
    EXPECT_FALSE(field->isFirstResponder());
    ui::TestDriver::waitUntilAtRest(field);
    clickAt(field);
    ASSERT_TRUE(field->isFirstResponder());
    QTest::keyClicks(host.get(), QStringLiteral("Cze"));

    const auto clicks = std::make_shared<Clicks>();
    QPointer<ui::AlertView> alert;
    byItself([&] {
        alert = new ui::AlertView(QString(), QStringLiteral("Nie można połączyć się z serwerem."), clicks, QStringLiteral("OK"), {});
        alert->show();
    });
    QTest::keyClicks(host.get(), QStringLiteral("sc"));
    QTest::keyClick(host.get(), Qt::Key_Return);
    advance(0.3);
    clickAt(alert->buttonAtIndex(0));
    EXPECT_EQ(returns->sent, QStringList{QStringLiteral("Czesc")}) << "the text was sent as the user meant";
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->isVisible()) << "answered before it was seen";
    EXPECT_TRUE(clicks->clicked.empty());

    advance(ui::UserInput::kSettleSeconds);
    QTest::keyClicks(host.get(), QStringLiteral("x"));
    EXPECT_EQ(field->text(), QString()) << "keys reached the field behind a seen alert";
    QTest::keyClick(host.get(), Qt::Key_Return);
    EXPECT_EQ(clicks->clicked, std::vector<qsizetype>{0});
    EXPECT_EQ(returns->sent.size(), 1);
    EXPECT_TRUE(field->isFirstResponder());
}

struct SheetClicks : ui::ActionSheetDelegate {
    void actionSheetClickedButtonAtIndex(ui::ActionSheet*, qsizetype index) override { clicked.push_back(index); }
    std::vector<qsizetype> clicked;
};

// A second alert (or sheet) of the same layout comes by itself over a first one the user has
// seen: its button stands where the first one's stood, but it is a new one the user has not read
// yet. The clicks in its first moment press nothing; a later one answers it, and a quick second
// click after it, aimed at the same place, does not answer the first one coming back under it.
TEST_F(AimedInputTest, ASecondAlertOverTheFirstIsNew)
{
    enum class Kind { Alert, Sheet };
    struct Shown {
        QPointer<ui::View> panel;
        std::function<ui::Button*()> button;
        std::function<std::vector<qsizetype>()> clicked;
    };
    const auto show = [&](Kind kind, const QString& what) {
        Shown shown;
        if (kind == Kind::Alert) {
            const auto clicks = std::make_shared<Clicks>();
            auto* alert = new ui::AlertView(QString(), what, clicks, QStringLiteral("OK"), {});
            alert->show();
            shown = {alert, [alert] { return alert->buttonAtIndex(0); }, [clicks] { return clicks->clicked; }};
        } else {
            const auto clicks = std::make_shared<SheetClicks>();
            auto* sheet = new ui::ActionSheet(what, clicks, QStringLiteral("Odrzuć"), {}, {QStringLiteral("Akceptuj")});
            sheet->showInView(window());
            shown = {sheet, [sheet] { return sheet->buttonAtIndex(sheet->firstOtherButtonIndex()); },
                     [clicks] { return clicks->clicked; }};
        }
        return shown;
    };
    // On screen: presented and not covered by a later one.
    const auto up = [](const Shown& shown) { return shown.panel && shown.panel->superview() && !shown.panel->isHidden(); };
    // The alert grows in and fades out within 0.2 s, the sheet slides in and out in 0.3 s: each
    // is seen, at rest, a person's reaction after it came.
    struct Case {
        Kind kind;
        double seenAt;
        double goneAfter;
    };
    const Case cases[] = {{Kind::Alert, 0.7, 0.25}, {Kind::Sheet, 0.8, 0.35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind == Kind::Alert ? "alerts" : "sheets");
        ui::View::setAnimationsEnabled(true);
        Shown first, second;
        byItself([&] { first = show(c.kind, QStringLiteral("Nie zaproszono: Ania")); });
        advance(1);
        byItself([&] { second = show(c.kind, QStringLiteral("Nie zaproszono: Bartek")); });
        ASSERT_TRUE(first.panel && second.panel);
        double elapsed = 0;
        QPointF aimed;
        for (const double at : {0.1, 0.3, 0.5}) {
            advance(at - elapsed);
            elapsed = at;
            aimed = ui::TestDriver::screenPoint(second.button(), second.button()->bounds().center());
            clickAt(second.button());
            ASSERT_TRUE(up(second)) << "dismissed unread " << at << " s after it came";
            EXPECT_TRUE(second.clicked().empty());
        }
        advance(c.seenAt - elapsed);
        clickAt(second.button());
        ASSERT_EQ(second.clicked().size(), 1u) << "the second one, seen, takes the click";
        // Its going bares the first one under the pointer; the user's next click comes quickly.
        advance(c.goneAfter);
        ASSERT_FALSE(up(second));
        advance(0.1);
        ASSERT_TRUE(up(first));
        ASSERT_EQ(aimed, ui::TestDriver::screenPoint(first.button(), first.button()->bounds().center()));
        clickAt(window(), window()->convertPointFromScreen(aimed));
        EXPECT_TRUE(up(first) && first.clicked().empty())
            << "a click meant for the second one answered the first";
        advance(ui::UserInput::kSettleSeconds);
        clickAt(first.button());
        EXPECT_FALSE(first.clicked().empty()) << "the first one, seen again, takes a click";
        ui::View::setAnimationsEnabled(false);
        advance(1);
    }
}

// A text committed by an input method (a dead key, a compose sequence, an IBus or fcitx
// engine) reaches the field keys would reach: a field inside the alert on screen, the field
// behind an alert only in the first moment of one that came by itself, the field behind a sheet
// that came by itself for as long as it is up, and nothing else while an alert or sheet is up.
// What the input method asks is answered for the same field.
TEST_F(AimedInputTest, TextFromAnInputMethodGoesWhereKeysGo)
{
    auto* field = new ui::TextField(QRectF(20, 430, 280, 32));
    window()->addSubview(field);
    ui::TestDriver::waitUntilAtRest(field);
    clickAt(field);
    ASSERT_TRUE(field->isFirstResponder());
    const auto commit = [](const QString& text) {
        QObject* focus = QGuiApplication::focusObject();
        ASSERT_NE(focus, nullptr);
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(focus, &event);
    };
    const auto imEnabled = [] {
        QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImSurroundingText);
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
        return std::make_pair(query.value(Qt::ImEnabled).toBool(), query.value(Qt::ImSurroundingText).toString());
    };
    commit(QStringLiteral("ż"));
    ASSERT_EQ(field->text(), QStringLiteral("ż"));
    EXPECT_EQ(imEnabled(), std::make_pair(true, QStringLiteral("ż")));

    enum class Shown { AskedFor, ByItselfSeen, ByItselfFirstMoment, WithItsOwnField };
    enum class Kind { Alert, Sheet };
    struct Case {
        const char* what;
        Kind kind;
        Shown shown;
        bool reachesFieldBehind;
    };
    const Case cases[] = {
        {"an alert the Return brought", Kind::Alert, Shown::AskedFor, false},
        {"an alert that came by itself and was seen", Kind::Alert, Shown::ByItselfSeen, false},
        {"an alert that came by itself a moment ago", Kind::Alert, Shown::ByItselfFirstMoment, true},
        {"an alert with a field of its own", Kind::Alert, Shown::WithItsOwnField, false},
        {"a sheet the Return brought", Kind::Sheet, Shown::AskedFor, false},
        {"a sheet that came by itself a moment ago", Kind::Sheet, Shown::ByItselfFirstMoment, true},
        {"a sheet that came by itself and was seen", Kind::Sheet, Shown::ByItselfSeen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        field->setText(QStringLiteral("a"));
        QPointer<ui::AlertView> alert;
        QPointer<ui::ActionSheet> sheet;
        if (c.kind == Kind::Alert)
            alert = new ui::AlertView(QString(), QStringLiteral("Zaloguj się, żeby wysłać wiadomość."), {},
                                      QStringLiteral("OK"), {});
        else
            sheet = new ui::ActionSheet(QStringLiteral("Ania udostępnia Wspólne zdjęcia"), {},
                                        QStringLiteral("Odrzuć"), {}, {QStringLiteral("Akceptuj")});
        const auto show = [&] {
            if (alert)
                alert->show();
            else
                sheet->showInView(window());
        };
        ui::TextField* own = nullptr;
        if (c.shown == Shown::WithItsOwnField) {
            own = new ui::TextField(QRectF(20, 20, 200, 30));
            alert->addSubview(own);
        }
        if (c.shown == Shown::AskedFor || c.shown == Shown::WithItsOwnField) {
            struct ShowsAlert : ui::TextFieldDelegate {
                bool textFieldShouldReturn(ui::TextField*) override
                {
                    show();
                    return false;
                }
                std::function<void()> show;
            };
            const auto shows = std::make_shared<ShowsAlert>();
            shows->show = show;
            field->setDelegate(shows);
            QTest::keyClick(host.get(), Qt::Key_Return);
            field->setDelegate({});
        } else {
            byItself(show);
            if (c.shown == Shown::ByItselfSeen)
                advance(ui::UserInput::kSettleSeconds);
        }
        ASSERT_TRUE(alert ? alert->isVisible() : sheet->isVisible());
        if (own) {
            ui::TestDriver::waitUntilAtRest(own);
            clickAt(own);
            ASSERT_TRUE(own->isFirstResponder());
        }
        commit(QStringLiteral("ż"));
        EXPECT_EQ(field->text(), c.reachesFieldBehind ? QStringLiteral("aż") : QStringLiteral("a"));
        if (own) {
            EXPECT_EQ(own->text(), QStringLiteral("ż"));
            EXPECT_EQ(imEnabled(), std::make_pair(true, QStringLiteral("ż")));
        } else if (c.reachesFieldBehind) {
            EXPECT_EQ(imEnabled(), std::make_pair(true, QStringLiteral("aż")));
        } else {
            EXPECT_EQ(imEnabled(), std::make_pair(false, QString())) << "asked of a field its text cannot reach";
        }
        // Keys go the same way.
        QTest::keyClicks(host.get(), QStringLiteral("k"));
        EXPECT_EQ(field->text(), c.reachesFieldBehind ? QStringLiteral("ażk") : QStringLiteral("a"));
        if (own) {
            EXPECT_EQ(own->text(), QStringLiteral("żk"));
        }
        if (alert)
            alert->dismissWithClickedButtonIndexAnimated(0, false);
        else
            sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
        if (own) {
            ASSERT_TRUE(field->becomeFirstResponder());
        }
        commit(QStringLiteral("ę"));
        EXPECT_TRUE(field->text().endsWith(QStringLiteral("ę"))) << "the field has its text again once the alert goes";
    }
}

} // namespace
