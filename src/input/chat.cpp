#include "input/chat.h"

void ChatMode() {}
