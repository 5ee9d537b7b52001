#pragma once

#include "accounts/QXContextMemberMakers.h"

// Plugs the invitations in: the profile context's invitations list (into `makers`, which the
// caller then sets on the context) and the invitations client of the contact screens.
void qxInstallInvitations(QXContextMemberMakers& makers);
