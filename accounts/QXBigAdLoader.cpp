/*
 * Keeps the registered maker in a function-local static, built on first use, so registration does
 * not depend on the order in which other static objects are initialised.
 */
#include "accounts/QXBigAdLoader.h"

namespace {

QXBigAdLoader::Maker& bigAdMaker()
{
    static QXBigAdLoader::Maker maker;
    return maker;
}

} // namespace

void QXBigAdLoader::setMaker(Maker maker)
{
    bigAdMaker() = std::move(maker);
}

std::shared_ptr<QXBigAdLoader> QXBigAdLoader::make(const std::shared_ptr<QXContextMutable>& context,
                                                   std::weak_ptr<QXBigAdDelegate> delegate)
{
    return bigAdMaker() ? bigAdMaker()(context, std::move(delegate)) : nullptr;
}
