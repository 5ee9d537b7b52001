/*
 * Makes the two kinds of spacer as shared objects; a flexible one starts at width 0 and keeps it
 * until setWidth() is called.
 */
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBarSeparator.h"

std::shared_ptr<QXCustomNavigationBarSeparator> QXCustomNavigationBarSeparator::fixedWithWidth(qreal width)
{
    return std::make_shared<QXCustomNavigationBarSeparator>(true, width);
}

std::shared_ptr<QXCustomNavigationBarSeparator> QXCustomNavigationBarSeparator::flexible()
{
    return std::make_shared<QXCustomNavigationBarSeparator>(false, 0);
}
