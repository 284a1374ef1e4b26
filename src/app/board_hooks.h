#pragma once
// What the board lets a layer above it do: the wall between boards (wall/) takes new messages
// before the board is shown and hands each saved post over; a page of the board is rewritten
// whenever the board changed. host/start installs the hooks; without them the board is alone.
#include "app/post_file.h"

enum class PostSignature { kRealName, kAlias };

// Runs after the settings are read and before the board is shown.
void SetBoardOpeningHook(void (*hook)());
// Runs after a post is saved in the post file, with the post as saved.
void SetPostSavedHook(void (*hook)(const Post& post));
// Runs after a save and after anything else that added posts to the post file.
void SetBoardChangedHook(void (*hook)());
// Which of the caller's names signs a post; the real name unless set.
void SetPostSignature(PostSignature signature);

void OpenBoard();
void TellPostSaved(const Post& post);
void TellBoardChanged();
// The caller's name that signs a post: the alias where the drop file gave one, when asked.
const std::string& SigningName();
