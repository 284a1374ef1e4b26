#pragma once
// The board's steps once the door layer is up: name, settings, title, posts, the post question
// and the entry of a post.

void RunPostBoard();
