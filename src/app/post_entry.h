#pragma once
// The caller's new post: two typed lines, shown between two rules, saved on anything but "N".

void EnterPost();
