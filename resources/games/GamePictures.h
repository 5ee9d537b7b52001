// The pictures of each game folder, drawn by name. Each answers false for a name it does not
// know, so that a table line without a drawing stops the build instead of shipping a blank.
#pragma once

#include "ArtworkKit.h"

namespace artwork {

bool drawPokerPicture(Canvas& canvas, const QString& name);
bool drawShipsPicture(Canvas& canvas, const QString& name);
bool drawDraughtsPicture(Canvas& canvas, const QString& name);
bool drawBalloonsPicture(Canvas& canvas, const QString& name);
bool drawFiveInARowPicture(Canvas& canvas, const QString& name);
bool drawMenuPicture(Canvas& canvas, const QString& name);
bool drawBundlePicture(Canvas& canvas, const QString& name);

// The picture of a folder ("games/poker", "menu"; empty for the application's own images).
bool drawPicture(Canvas& canvas, const QString& folder, const QString& name);

} // namespace artwork
