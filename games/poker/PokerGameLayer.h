#pragma once

#include "games/poker/CCSliderControlDelegate.h"
#include "games/poker/PokerGameNetworkDelegate.h"
#include "modules/contacts/card/QXInvitationsAPIDelegate.h"
#include "platform/game/Layer.h"

#include <QJsonObject>
#include <QPointF>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class Card;
class PokerPlayer;
class QXContextMutable;

namespace game {
class ColorLayer;
class Label;
class Node;
class Menu;
class MenuItemImage;
class Sprite;
} // namespace game

class CCSliderControl;
class PokerGameNetwork;
class QXInvitationsAPI;

// The poker table screen: it draws the table from the module's players and table on every turn
// and result. Its groups (transparent colour layers) carry the tags below; the flow finds and
// removes them by tag.
class PokerGameLayer : public game::Layer, public CCSliderControlDelegate, public PokerGameNetworkDelegate,
                       public QXInvitationsAPIDelegate {
public:
    enum Tag {
        kTagBackground = 40,
        kTagTableCards = 50,
        kTagMyCards = 60,
        kTagOppCards = 70,
        kTagOppBox = 80,
        kTagBottomArea = 100,
        kTagOppCloud = 130,
        kTagAllInChips = 150,
        kTagPopUp = 400,
        kTagSlider = 1,
    };
    // What a button of the table's own pop-ups answers, carried as the item's tag: a pop-up
    // may stay under another (a result draws over an open blinds notice), so the button, not
    // the state of the game, tells which question it answers.
    enum PopUpAnswer {
        kAnswerNoticeOK = 410,
        kAnswerAllInYes = 411,
        kAnswerAllInNo = 412,
        kAnswerPlayAgain = 413,
    };
    static constexpr int kChipPictureWidth = 107;
    static constexpr int kChipPictureHeight = 46;
    static constexpr int kChipPictures = 7;
    static constexpr double kMoveDuration = 1.2;

    // Makes the screen: new module-level link, players and table (replacing an earlier game's);
    // the link asks for its session at once. The waiting picture shows until the first turn.
    static std::shared_ptr<PokerGameLayer> initWithContextAppIDOppNameOppID(
        const std::shared_ptr<QXContextMutable>& context, const QString& appID, const QString& oppName,
        const QString& oppID);
    // A screen without a link, for drawing from models set by hand.
    static std::shared_ptr<PokerGameLayer> makeWithoutLink(const QString& oppName);
    PokerGameLayer();
    ~PokerGameLayer() override;

    // -- Ending
    void quitGame();
    void makeDraw();
    void makeSurrend();

    // -- The link's replies
    void sendLGIfOK() override;
    void goBackToIM() override;
    void reactOnPopUp(const QString& response) override;
    void showDialogPopUp(const QSet<QString>& buttons) override;
    void showStartGameButton(bool show) override;
    void gameStarted(const QString& dealerId) override;
    void parseResults(const QJsonObject& result) override;
    void parseFailMoveOfPlayer(const QJsonValue& errorCode) override;
    void parseMoveOfPlayerAndPlayerAndChips(const QString& move, const QString& playerId,
                                            const QJsonValue& chips) override;
    void parseTurnOfPlayer(const QJsonObject& turn) override;
    void loginFailed() override;
    void loginSucceded(const QString& userName) override;

    // -- Flow pieces
    void parsePlayerStates(const QJsonValue& states);
    void parseTableState(const QJsonValue& state);
    void parseCardVariations(const QJsonObject& variation);
    void wait(double dt);
    void sendLG();
    void drawClouds(const QString& move);
    void updateButtons();
    void showAllInQuestion();
    // The Polish name of a hand type; an unknown type as it came.
    static QString handName(const QString& type);

    // -- Pop-ups
    void showCustomAlertViewTitleMessageBgButton1Button2Button1ValueButton2ValueType(
        const QString& header, const QString& title, const QString& message, const QString& background,
        const QString& button1, const QString& button2, const QString& button1Value, const QString& button2Value,
        int type);
    void showCustomAlertViewMessageButtons(const QString& title, const QString& message, const QSet<QString>& buttons);
    void buttonPopUp(game::MenuItemImage* item);
    void buttonDrawPressedYES();
    void buttonDrawPressedNO();
    void buttonDrawPressedCancel();
    void buttonShowOtherGamesPressed();
    void buttonClosePressed();

    // -- The play-again invitation's answers
    void inviteToGameFinishedSuccessfully() override;
    void inviteToGameAlreadySend() override;
    void inviteToGameFinishedWithError(const QString& error) override;
    std::shared_ptr<QXInvitationsAPI> _invitationsAPI;

    // -- Drawing
    void initMainElements();
    void initCardsArrays();
    void init5MainCardsOnTable();
    void initBottomAreaWithButtonAndSlider(bool makeButtons);
    void init2MyBottomCards(bool unused);
    void init2OppBottomCards(bool unused);
    void initBottomButtons(bool make);
    void initSliderBox(bool unused);
    void myMoneyBox();
    void initOpponentArea();
    void oppMoneyBox();
    void initTableChips();
    std::shared_ptr<game::Sprite> returnRightSpriteForChips(qint64 amount);
    // The picture (0 to 6) of the chip strip that stands for an amount.
    static int chipPictureForAmount(qint64 amount);

    // -- The slider
    void valueChanged(float value) override;
    void updateLabel(float fraction);

    // -- Help
    void showHelpScreen();

    // -- Touches
    void registerWithTouchDispatcher() override;
    bool touchBeganWithEvent(ui::Touch* touch, ui::Event* event) override;
    void touchEndedWithEvent(ui::Touch* touch, ui::Event* event) override;

    // -- Fields
    const QString& opponentId() const { return opponentId_; }
    void setOpponentId(const QString& id) { opponentId_ = id; }
    const QString& appID() const { return appID_; }
    void setAppID(const QString& id) { appID_ = id; }
    const QString& opponentName() const { return opponentName_; }
    void setOpponentName(const QString& name) { opponentName_ = name; }

    std::weak_ptr<QXContextMutable> context;
    bool helpScreen = false;
    bool sessionEnded = false;
    bool canSendLg = false;
    bool clickedNext = false;
    bool clickedSendInv = false;
    bool shouldAnimateCards = false;
    int screenHeight = 0;
    std::optional<QJsonObject> turnDataTemp;

    // Drawing fields.
    std::shared_ptr<game::Sprite> sGameBackground;
    std::array<std::shared_ptr<game::Sprite>, 5> table5MainCards_bg;
    std::array<std::shared_ptr<game::Sprite>, 5> table5MainCards_l;
    std::array<std::shared_ptr<game::Sprite>, 5> table5MainCards;
    std::shared_ptr<game::Sprite> my1Card_bg, my1Card_l, my1Card, my2Card_bg, my2Card_l, my2Card;
    std::shared_ptr<game::Sprite> opp1Card_bg, opp1Card_l, opp1Card, opp2Card_bg, opp2Card_l, opp2Card;
    std::shared_ptr<game::Sprite> sOppBox;
    std::shared_ptr<game::Label> lOppNickName, lOppChips;
    std::shared_ptr<game::Sprite> sOppChips;
    std::shared_ptr<game::Label> lMyChips;
    std::shared_ptr<game::Sprite> sMyMoneyImage;
    std::shared_ptr<game::Label> lTableChipsStatic, lTableChips;
    std::shared_ptr<game::Sprite> sTableChips;
    std::shared_ptr<game::Sprite> myCloud;
    std::shared_ptr<game::Label> myCloudText;
    std::shared_ptr<game::Sprite> oppCloud;
    std::shared_ptr<game::Label> oppCloudText;
    std::shared_ptr<game::Label> cloudAddValue;
    std::shared_ptr<game::Sprite> sDiler, sSmallBlind, sBigBlind;
    std::shared_ptr<game::MenuItemImage> helpButton;
    std::shared_ptr<game::Menu> helpMenu;
    std::shared_ptr<game::Sprite> sBottomBackgroundArea, sBottomBackgroundAreaShowCards, sBottomInfoLineArea;
    std::shared_ptr<game::Label> lStaticRateText;
    std::shared_ptr<game::Sprite> sRateField;
    std::shared_ptr<game::Label> lRateText;
    std::shared_ptr<CCSliderControl> rateSlider;
    std::shared_ptr<game::MenuItemImage> buttonAllIn;
    std::shared_ptr<game::Menu> rateMenu;
    std::shared_ptr<game::Menu> bottomMenu;
    std::shared_ptr<game::MenuItemImage> buttonCheck, buttonWait, buttonBet, buttonRaise, buttonFold, buttonShowCards,
        buttonDontShowCards, buttonNext;
    std::shared_ptr<game::Sprite> sWinBanner;
    std::shared_ptr<game::Label> lWinBanner;
    std::shared_ptr<game::ColorLayer> infoLayer;
    std::shared_ptr<game::ColorLayer> layer;
    std::shared_ptr<game::ColorLayer> layer2;
    std::shared_ptr<game::MenuItemImage> btn1, btn2;
    std::shared_ptr<game::Menu> nextMenu;

    // The button handlers; the menu items call them.
    void buttonCheckPress();
    void buttonRaisePress();
    void buttonAllInPress();
    void buttonFoldPress();
    void buttonShowCardsPress();
    void buttonDontShowCardsPress();
    void buttonNextPress();
    void buttonHelp();

    std::weak_ptr<PokerGameNetworkDelegate> networkDelegate();

private:
    static QString imagePath(const QString& name);
    static std::shared_ptr<game::Sprite> spriteFrom(const QString& name);
    std::shared_ptr<game::MenuItemImage> itemFrom(const QString& normal, const QString& selected, const QString& disabled,
                                                  void (PokerGameLayer::*handler)());
    std::shared_ptr<game::MenuItemImage> popUpItem(const QString& normalPath, const QString& selectedPath,
                                                   PopUpAnswer answer);
    void sendMove(int code, qint64 value = 0);
    bool mayDecide() const;
    std::shared_ptr<game::ColorLayer> group(qreal width, qreal height) const;
    // A hole card on `cards`: its background, the light when `lit`, its face when `faceUp`, all
    // flying to `flyTo` when given.
    static void drawHoleCard(game::Node& cards, const std::shared_ptr<game::Sprite>& background,
                             const std::shared_ptr<Card>& model, std::shared_ptr<game::Sprite>& lighted,
                             std::shared_ptr<game::Sprite>& face, bool lit, bool faceUp,
                             const std::optional<QPointF>& flyTo);
    void drawCloud(game::Node& into, const std::shared_ptr<game::Sprite>& cloud, PokerPlayer& player,
                   std::shared_ptr<game::Label>& text, int z);
    void flyAllInChips(bool own);

    QString opponentId_;
    QString appID_;
    QString opponentName_;
    std::shared_ptr<game::ColorLayer> backgroundGroup_;
    // The link this screen made: the module state is let go only while it is still this one.
    std::weak_ptr<PokerGameNetwork> ownNetwork_;
    bool ownsNetwork() const;
};
