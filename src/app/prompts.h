#pragma once
// The board's small screens: the pause line and the yes/no questions.
#include <cstdint>

void PressAnyKey();
// The post question; sets settings.wantsPost. Asks nothing when the caller may not post.
void AskToPost();
// The answer to a yes/no question: one key, upper-cased (a to z only) and echoed in colour 9.
uint8_t ReadAnswerKey();
