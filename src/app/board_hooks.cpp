/*
 * Holds one function pointer per hook for the whole process; setting a hook replaces the earlier
 * one, and a null hook is skipped.
 */
#include "app/board_hooks.h"

#include "door/session.h"

namespace {

void (*boardOpeningHook)() = nullptr;
void (*postSavedHook)(const Post&) = nullptr;
void (*boardChangedHook)() = nullptr;
PostSignature postSignature = PostSignature::kRealName;

}  // namespace

void SetBoardOpeningHook(void (*hook)()) {
  boardOpeningHook = hook;
}

void SetPostSavedHook(void (*hook)(const Post& post)) {
  postSavedHook = hook;
}

void SetBoardChangedHook(void (*hook)()) {
  boardChangedHook = hook;
}

void SetPostSignature(PostSignature signature) {
  postSignature = signature;
}

void OpenBoard() {
  if (boardOpeningHook) boardOpeningHook();
}

void TellPostSaved(const Post& post) {
  // The saved post is handed over before the change is told, so the second hook runs after the
  // first has finished.
  if (postSavedHook) postSavedHook(post);
  TellBoardChanged();
}

void TellBoardChanged() {
  if (boardChangedHook) boardChangedHook();
}

const std::string& SigningName() {
  // An empty alias falls back to userName.
  if (postSignature == PostSignature::kAlias && !session.userAlias.empty())
    return session.userAlias;
  return session.userName;
}
