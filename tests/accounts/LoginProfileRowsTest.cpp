// The profile rows of the login screen in edit mode: the toggle rules, the delayed delete,
// and what deleting does to the list, the screen's context and the rows below.
#include "tests/accounts/LoginScreensTestSupport.h"

namespace accounts_test {
namespace {

// Drives the saved-account rows by taps and swipes, on a clock that the tests move themselves. A
// delete runs in a fixed order: a toggle or a swipe opens the row, its delete button is tapped,
// the clock passes the delay, and the alert is answered; only after "Usuń" does the application
// record a didDelete event and the row go. The helpers are the steps of that path. They find a row
// by its index at the moment of the call, so after a delete the same index means the account that
// moved up.
class LoginProfileRows : public LoginScreensTest {
protected:
    void tapToggle(qsizetype index) { ui::TestDriver::tap(row(index)->toggleButton()->button()); }
    void tapDelete(qsizetype index) { ui::TestDriver::tap(row(index)->deleteButton()); }
    void passDeleteDelay() { clock->advance(fnd::seconds(QXLoginProfileTableViewCell::kDeleteDelay)); }
    // The question that names the account, answered with "Usuń".
    void confirmDelete()
    {
        // A failed ASSERT returns from this helper only, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_NE(ui::TestDriver::visibleAlertView(), nullptr);
        ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(fnd::localizedString(QStringLiteral("Usuń"))));
    }
    QString editButtonTitle() const { return login->editButton()->titleForState(ui::ControlStateFlag::Normal); }
    qsizetype rows() const { return login->tableView()->numberOfRowsInSection(0); }
};

TEST_F(LoginProfileRows, ToggleOpensAndClosesAndClosingAnotherRowTakesItsOwnTap)
{
    savedAccount(1001);
    savedAccount(1002);
    showLogin();
    ui::TestDriver::tap(login->editButton());
    EXPECT_EQ(editButtonTitle(), fnd::localizedString(QStringLiteral("Gotowe")));
    ASSERT_EQ(row(0)->currentState(), QXLoginProfileTableViewCell::EditControl);
    // Measured in edit mode with the row still closed, because opening it is what narrows the
    // content: a closed width of 300 would become 265.
    const qreal closedWidth = row(0)->contentView()->frame().width();

    tapToggle(0);
    EXPECT_EQ(row(0)->currentState(), QXLoginProfileTableViewCell::ToggleConfirmation);
    EXPECT_EQ(row(0)->contentView()->frame().width(), closedWidth - 35);
    EXPECT_EQ(row(0)->deleteButton()->alpha(), 1);
    tapToggle(0);
    EXPECT_EQ(row(0)->currentState(), QXLoginProfileTableViewCell::EditControl);
    // A closed row keeps its delete button and hides it through alpha, so the pointer stays usable
    // in either state.
    EXPECT_EQ(row(0)->deleteButton()->alpha(), 0);

    tapToggle(0);
    tapToggle(1); // only closes row 0
    EXPECT_EQ(row(0)->currentState(), QXLoginProfileTableViewCell::EditControl);
    EXPECT_EQ(row(1)->currentState(), QXLoginProfileTableViewCell::EditControl);
    // The selected path follows the open row: it is invalid while none is open, and row 1 gets it
    // only with its second tap, the one that opens it.
    EXPECT_FALSE(login->selectedIndexPath().isValid());
    tapToggle(1);
    EXPECT_EQ(row(1)->currentState(), QXLoginProfileTableViewCell::ToggleConfirmation);
    EXPECT_EQ(login->selectedIndexPath(), ui::IndexPath(1, 0));

    // Leaving edit mode puts every row back, controls out of sight.
    ui::TestDriver::tap(login->editButton());
    EXPECT_EQ(editButtonTitle(), fnd::localizedString(QStringLiteral("Edytuj")));
    // Row 1 was still open when edit mode ended and row 0 was already closed, so the loop covers
    // both ways back to Default.
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_EQ(row(i)->currentState(), QXLoginProfileTableViewCell::Default);
        EXPECT_EQ(row(i)->toggleButton()->alpha(), 0);
        EXPECT_EQ(row(i)->deleteButton()->alpha(), 0);
    }
}

TEST_F(LoginProfileRows, ASwipeOutsideEditModeOpensTheRowAndASwipeInEditModeEndsIt)
{
    savedAccount(1001);
    showLogin();
    ui::TableView* table = login->tableView();
    const QRectF rect = table->rectForRowAtIndexPath(ui::IndexPath(0, 0));
    // The finger moves right to left at mid-height, starting 40 points inside one edge and ending
    // 60 inside the other: on a row spanning 0 to 320, from 280 to 60.
    ui::TestDriver::swipe(table, QPointF(rect.right() - 40, rect.center().y()), QPointF(rect.left() + 60, rect.center().y()));
    EXPECT_EQ(row(0)->currentState(), QXLoginProfileTableViewCell::SwipeConfirmation);
    EXPECT_EQ(row(0)->contentView()->frame().left(), 15);
    EXPECT_EQ(editButtonTitle(), fnd::localizedString(QStringLiteral("Gotowe")));

    // The button wears its "Gotowe" look, but the list is not in edit mode yet.
    ui::TestDriver::tap(login->editButton());
    ASSERT_TRUE(table->isEditing());
    // The same two points in reverse order: left to right is the direction that ends edit mode
    // here.
    ui::TestDriver::swipe(table, QPointF(rect.left() + 60, rect.center().y()), QPointF(rect.right() - 40, rect.center().y()));
    EXPECT_FALSE(table->isEditing());
    EXPECT_EQ(editButtonTitle(), fnd::localizedString(QStringLiteral("Edytuj")));
}

TEST_F(LoginProfileRows, DeletingARowRenumbersTheRowsBelowForTheirOwnDeletes)
{
    // Four accounts leave two rows below the deleted one, so the renumbering is checked on more
    // than its nearest neighbour.
    for (qint32 number : {1001, 1002, 1003, 1004})
        savedAccount(number);
    showLogin();
    ui::TestDriver::tap(login->editButton());
    tapToggle(1);
    tapDelete(1);
    tapDelete(1); // a second tap deletes nothing more
    EXPECT_TRUE(row(1)->isSpinnerVisible());
    EXPECT_TRUE(application->events.isEmpty());
    clock->advance(fnd::seconds(0.1));
    EXPECT_TRUE(application->events.isEmpty());
    passDeleteDelay();
    EXPECT_TRUE(application->events.isEmpty()) << "asked first";
    ASSERT_NO_FATAL_FAILURE(confirmDelete());
    // One event for two taps: the second neither queued another delete nor reached the row that
    // moved up.
    EXPECT_EQ(application->events, QStringList({"didDelete 1002"}));
    ASSERT_EQ(rows(), 3);
    // A delete from the toggle keeps the list in edit mode for more.
    EXPECT_TRUE(login->tableView()->isEditing());
    EXPECT_EQ(rowLabels(), QStringList({"1001", "1003", "1004"}));
    // Each cell keeps its own index path, which has to follow the move: 1003 goes from row 2 to 1,
    // and 1004 from row 3 to 2.
    EXPECT_EQ(row(1)->indexPath(), ui::IndexPath(1, 0));
    EXPECT_EQ(row(2)->indexPath(), ui::IndexPath(2, 0));

    // Row 2 is now 1004. Had its cell kept the old path, row 3, the delete would point past the
    // end of a three-row list.
    tapToggle(2);
    tapDelete(2);
    passDeleteDelay();
    ASSERT_NO_FATAL_FAILURE(confirmDelete());
    EXPECT_EQ(application->events, QStringList({"didDelete 1002", "didDelete 1004"}));
    EXPECT_EQ(rowLabels(), QStringList({"1001", "1003"}));
}

TEST_F(LoginProfileRows, DeletingTheContextsAccountLeavesTheScreenOnTheEmptyProfile)
{
    const auto first = savedAccount(1001);
    savedAccount(1002);
    // Set before the screen is shown, so that its context starts on the account about to be
    // deleted; the ASSERT below makes sure of it.
    manager().setActiveProfile(first);
    showLogin();
    ASSERT_EQ(login->context()->profile(), first);
    ui::TestDriver::tap(login->editButton());
    tapToggle(0);
    tapDelete(0);
    passDeleteDelay();
    ASSERT_NO_FATAL_FAILURE(confirmDelete());
    EXPECT_EQ(application->events, QStringList({"didDelete 1001"}));
    ASSERT_NE(login->context(), nullptr);
    // Editable and without a number is the state of an account not yet saved, so the context no
    // longer holds the deleted one.
    EXPECT_TRUE(login->context()->profile()->isEditable());
    EXPECT_TRUE(login->context()->profile()->qxId().isEmpty());
    // Account 1002 is still listed, so the form stays closed; it opens only when the last row
    // goes.
    EXPECT_EQ(addProfile(), nullptr);
}

TEST_F(LoginProfileRows, DeletingTheLastAccountLeavesEditModeAndOpensTheFormWithoutCancel)
{
    savedAccount(1001);
    showLogin();
    const QRectF rect = login->tableView()->rectForRowAtIndexPath(ui::IndexPath(0, 0));
    // From a swipe confirmation: the delete would end edit mode anyway.
    ui::TestDriver::swipe(login->tableView(), QPointF(rect.right() - 40, rect.center().y()),
                          QPointF(rect.left() + 60, rect.center().y()));
    ASSERT_EQ(row(0)->currentState(), QXLoginProfileTableViewCell::SwipeConfirmation);
    // No toggle tap is needed: the swipe has already brought the row to its confirmation.
    tapDelete(0);
    passDeleteDelay();
    ASSERT_NO_FATAL_FAILURE(confirmDelete());
    EXPECT_EQ(application->events, QStringList({"didDelete 1001"}));
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(login->tableView()->isEditing());
    EXPECT_EQ(editButtonTitle(), fnd::localizedString(QStringLiteral("Edytuj")));
    ASSERT_NE(addProfile(), nullptr);
    EXPECT_EQ(addProfile()->cancelButton(), nullptr);
    // The form fills a fresh account, not the deleted one.
    ASSERT_NE(addProfile()->context(), nullptr);
    EXPECT_TRUE(addProfile()->context()->profile()->isEditable());
    EXPECT_TRUE(addProfile()->context()->profile()->qxId().isEmpty());
}

// Two accounts of one name are told apart by their numbers, and "Usuń" asks first, naming the
// account: "Anuluj" leaves it, and its row takes another delete.
TEST_F(LoginProfileRows, RowsNameTheirNumbersAndDeletingAsksFirst)
{
    // The names are set before the screen is shown. Account 1003 stays unnamed, and its label is
    // then the bare number, without brackets.
    for (qint32 number : {1001, 1002})
        savedAccount(number)->setName(QStringLiteral("Jan Demo"));
    savedAccount(1003);
    showLogin();
    EXPECT_EQ(rowLabels(), QStringList({"Jan Demo (1001)", "Jan Demo (1002)", "1003"}));

    struct Case {
        const char* answer;
        QStringList events;
        qsizetype rowsLeft;
    };
    // The order matters, as both cases act on row 1: "Anuluj" leaves 1002 there for "Usuń" to
    // delete. The other way round, row 1 would hold 1003 in the second pass and the question would
    // name another account.
    const Case cases[] = {{"Anuluj", {}, 3}, {"Usuń", {"didDelete 1002"}, 2}};
    ui::TestDriver::tap(login->editButton());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        tapToggle(1);
        tapDelete(1);
        passDeleteDelay();
        ASSERT_NE(ui::TestDriver::visibleAlertView(), nullptr);
        EXPECT_EQ(alertMessage(), fnd::localizedString(QStringLiteral("Usunąć konto %1 z tego urządzenia?")).arg("Jan Demo (1002)"));
        ASSERT_TRUE(ui::TestDriver::pressAlertButtonWithTitle(fnd::localizedString(QString::fromUtf8(c.answer))));
        EXPECT_EQ(application->events, c.events);
        EXPECT_EQ(rows(), c.rowsLeft);
        // Three rows left means the delete was cancelled and row 1 is still the same account: it
        // must have dropped its spinner and take touches again, or it could not be deleted later.
        if (c.rowsLeft == 3) {
            EXPECT_FALSE(row(1)->isSpinnerVisible());
            EXPECT_TRUE(row(1)->deleteButton()->isUserInteractionEnabled());
            // Without this tap the row would stay open, and the next pass's toggle would close it
            // instead of opening it for the delete.
            tapToggle(1); // closes the confirmation
        }
    }
    EXPECT_EQ(rowLabels(), QStringList({"Jan Demo (1001)", "1003"}));
}

TEST_F(LoginProfileRows, AReusedRowTakesTouchesAgainWithoutItsSpinner)
{
    // The cell stands alone, with no table or screen around it, so the handler and the reuse are
    // called directly and a counting delegate takes the result.
    auto cell = std::make_unique<QXLoginProfileTableViewCell>(ui::TableViewCellStyle::Default,
                                                               QXLoginViewController::kCellIdentifier);
    auto delegate = std::make_shared<LoginScreensTest::RowDelegate>();
    cell->setDelegate(delegate);
    cell->deleteButtonPressed();
    // Pressing delete turns the button's touches off for the wait; this is the state that reuse
    // has to undo, so it is asserted first.
    ASSERT_FALSE(cell->deleteButton()->isUserInteractionEnabled());
    ASSERT_TRUE(cell->isSpinnerVisible());
    cell->prepareForReuse();
    EXPECT_TRUE(cell->deleteButton()->isUserInteractionEnabled());
    EXPECT_FALSE(cell->isSpinnerVisible());
    passDeleteDelay();
    // Reuse resets the look and the touches but does not withdraw a delete already under way: the
    // delegate still hears of it, once, when the delay has passed.
    EXPECT_EQ(delegate->removed, 1);
}

} // namespace
} // namespace accounts_test
