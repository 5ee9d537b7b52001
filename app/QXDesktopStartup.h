#pragma once

#include <memory>

class QXAppDelegate;

// What the desktop client sets up before its delegate launches: the members the upper
// subsystems make for each profile context, the records they keep in the profile stores, the
// drawing of navigation bars, and the delegate with its neighbours and account pages.
void qxPrepareSubsystems();
std::shared_ptr<QXAppDelegate> qxMakeDesktopAppDelegate();
