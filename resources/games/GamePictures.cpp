/*
 * Picks the drawing function by a table's folder and passes on its answer, so false means an
 * unlisted folder or a name that the function does not know; both draughts folders share one set
 * of pictures.
 */
#include "GamePictures.h"

namespace artwork {

bool drawPicture(Canvas& c, const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return drawBundlePicture(c, name);
    if (folder == QLatin1String("menu"))
        return drawMenuPicture(c, name);
    if (folder == QLatin1String("games/poker"))
        return drawPokerPicture(c, name);
    if (folder == QLatin1String("games/ships"))
        return drawShipsPicture(c, name);
    if (folder == QLatin1String("games/draughts") || folder == QLatin1String("games/english_draughts"))
        return drawDraughtsPicture(c, name);
    if (folder == QLatin1String("games/faller"))
        return drawBalloonsPicture(c, name);
    if (folder == QLatin1String("games/tictactoe"))
        return drawFiveInARowPicture(c, name);
    return false;
}

} // namespace artwork
