/*
 * Sets the X flag and its matching sign in one call.
 */
#include "games/tictactoe/TTTGamePlayer.h"

void TTTGamePlayer::setAmIX(bool amIX)
{
    amIx_ = amIX;
    sign_ = amIX ? kX : kO;
}
