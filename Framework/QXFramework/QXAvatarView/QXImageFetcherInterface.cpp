/*
 * Keeps one replaceable maker and calls it afresh for each make. The check matters because calling
 * an empty std::function throws.
 */
#include "Framework/QXFramework/QXAvatarView/QXImageFetcherInterface.h"

namespace {

QXImageFetcherInterface::Maker& registeredMaker()
{
    static QXImageFetcherInterface::Maker maker;
    return maker;
}

} // namespace

void QXImageFetcherInterface::setMaker(Maker maker)
{
    registeredMaker() = std::move(maker);
}

std::shared_ptr<QXImageFetcherInterface> QXImageFetcherInterface::make()
{
    return registeredMaker() ? registeredMaker()() : nullptr;
}
