/*
 * Keeps one process-wide maker in a function-local static, built on first use, so setMaker() works
 * even during static initialisation. A later setMaker() replaces it, and an empty maker makes
 * make() return null.
 */
#include "shell/webapps/QXNotificationRecipientsPicker.h"

#include <utility>

namespace {

QXNotificationRecipientsPicker::Maker& pickerMaker()
{
    static QXNotificationRecipientsPicker::Maker maker;
    return maker;
}

} // namespace

void QXNotificationRecipientsPicker::setMaker(Maker maker)
{
    pickerMaker() = std::move(maker);
}

std::shared_ptr<ui::ViewController> QXNotificationRecipientsPicker::make(const std::shared_ptr<QXContextMutable>& context,
                                                                        const Prompt& prompt, Respond respond)
{
    return pickerMaker() ? pickerMaker()(context, prompt, std::move(respond)) : nullptr;
}
