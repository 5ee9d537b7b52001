#pragma once

#include "modules/contacts/add/QXAddContactDetailsViewControllerDelegate.h"
#include "modules/contacts/card/QXContactCardViewControllerDelegate.h"
#include "modules/contacts/card/QXInvitationsAPIDelegate.h"
#include "modules/games/QXGamesMainViewControllerDelegate.h"

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertViewDelegate.h"
#include "shell/QXRootViewControllerModalViewDelegate.h"

// Everything the chat screen's menus answer: its sheets and alerts, the screens they open over
// the chat (archive, contact card, add-contact form, game) and the invitations client.
class QXChatsChatMenusDelegates : public ui::ActionSheetDelegate,
                                  public ui::AlertViewDelegate,
                                  public QXContactCardViewControllerDelegate,
                                  public QXAddContactDetailsViewControllerDelegate,
                                  public QXInvitationsAPIDelegate,
                                  public QXGamesMainViewControllerDelegate,
                                  public QXRootViewControllerModalViewDelegate {
};
