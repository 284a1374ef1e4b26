#pragma once
// The board's own settings from "svcfg.cfg", and the two answers the main flow acts on.
#include <cstdint>

inline constexpr int16_t kMostPostsKept = 100;
inline constexpr const char* kSettingsFileName = "svcfg.cfg";

struct AppSettings {
  int16_t minSecurity = 0;  // lowest security level that may leave a post
  int16_t ruleColor = 0;
  int16_t labelColor = 0;
  int16_t nameColor = 0;
  int16_t textColor = 0;
  int16_t maxPosts = 0;  // at most kMostPostsKept once loaded; 0 or below trims everything
  bool mayNotPost = false;
  bool wantsPost = false;
};

extern AppSettings settings;

// Without a settings file every caller may post and the defaults apply.
void LoadSettings();
