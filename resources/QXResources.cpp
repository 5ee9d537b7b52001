#include "resources/QXResources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace: it names the resource's global
// initialiser, which also keeps the linker from dropping it out of the static library.
static void registerBundledResources()
{
    Q_INIT_RESOURCE(themes);
    Q_INIT_RESOURCE(catalog);
    Q_INIT_RESOURCE(kit_views);
    Q_INIT_RESOURCE(licence);
    Q_INIT_RESOURCE(configuration);
    Q_INIT_RESOURCE(settings);
    Q_INIT_RESOURCE(settings_images);
    Q_INIT_RESOURCE(strings);
    Q_INIT_RESOURCE(emoticons);
    Q_INIT_RESOURCE(sounds);
    Q_INIT_RESOURCE(login_images);
    Q_INIT_RESOURCE(contact_list_images);
    Q_INIT_RESOURCE(root_images);
    Q_INIT_RESOURCE(add_contact_images);
    Q_INIT_RESOURCE(contact_card_images);
    Q_INIT_RESOURCE(edisc_images);
    Q_INIT_RESOURCE(public_search_images);
    Q_INIT_RESOURCE(chat_input_images);
    Q_INIT_RESOURCE(game_host_images);
    Q_INIT_RESOURCE(status_images);
    Q_INIT_RESOURCE(chat_header_images);
    Q_INIT_RESOURCE(life_images);
    Q_INIT_RESOURCE(ads_images);
    Q_INIT_RESOURCE(recent_images);
}

void qxInitResources()
{
    static std::once_flag registered;
    std::call_once(registered, registerBundledResources);
}
