/*
 * Compares the main screen's scale with exactly 2, so a scale of 3 answers false.
 */
#include "Framework/QXFramework/QXCategories/UIDevice+QXCategory.h"

#include "platform/ui/Screen.h"

bool isRetina()
{
    return ui::Screen::mainScreen().scale() == 2.0;
}
