/*
 * Holds the colour tables of the default look and ties them together in one constant record. Both
 * states share the border and the bottom shine and differ in background and top shadow. The record
 * only points at the tables, which therefore need static storage.
 */
#include "Framework/QXFramework/QXBadge/QXBadgedButtonStyle.h"

namespace {

// Expands to the four floats of one opaque stop, scaled from 0..255 to 0..1: 142 becomes about
// 0.557.
#define QX_STOP(r, g, b) float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, 1.0f

const float kNormalBackground[] = {QX_STOP(142, 164, 193), QX_STOP(88, 119, 162), QX_STOP(71, 105, 153),
                                   QX_STOP(74, 108, 155)};
const float kNormalBackgroundLocations[] = {0, 0.5f, 0.5f, 1};
const float kFrame[] = {QX_STOP(48, 54, 62),   QX_STOP(83, 95, 114), QX_STOP(88, 105, 127),
                        QX_STOP(65, 88, 120),  QX_STOP(53, 78, 113), QX_STOP(55, 80, 115)};
const float kFrameLocations[] = {0, 0.14f, 0.14f, 0.5f, 0.5f, 1};
const float kBottomShine[] = {QX_STOP(123, 141, 165), QX_STOP(156, 172, 192)};
const float kTwoStopLocations[] = {0, 1};
const float kNormalTopShadow[] = {QX_STOP(126, 143, 167), QX_STOP(117, 137, 163)};
const float kPressedBackground[] = {QX_STOP(120, 130, 163), QX_STOP(57, 77, 122), QX_STOP(35, 59, 108),
                                    QX_STOP(37, 62, 111)};
const float kPressedTopShadow[] = {QX_STOP(105, 115, 141), QX_STOP(105, 115, 141)};

#undef QX_STOP

} // namespace

// Each count is written by hand and must match its tables: kFrame has 24 floats, so 6 stops and 6
// locations.
const QXBadgedButtonStyle QXBadgedButtonDefaultStyle = {
    {
        {kNormalBackground, kNormalBackgroundLocations, 4},
        {kFrame, kFrameLocations, 6},
        {kBottomShine, kTwoStopLocations, 2},
        {kNormalTopShadow, kTwoStopLocations, 2},
    },
    {
        {kPressedBackground, kNormalBackgroundLocations, 4},
        {kFrame, kFrameLocations, 6},
        {kBottomShine, kTwoStopLocations, 2},
        {kPressedTopShadow, kTwoStopLocations, 2},
    },
};
