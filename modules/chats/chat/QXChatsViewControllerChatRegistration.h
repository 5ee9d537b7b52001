#pragma once

// Makes the chat screen the screen of the chats module's route "chat". Apart from the screen's
// header, whose inline accessors need every view class of the screen.
void registerChatsViewControllerChat();
