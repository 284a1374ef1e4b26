#pragma once
// Sysop chat: a split screen for an ANSI caller, one running text otherwise.

void ChatMode();
