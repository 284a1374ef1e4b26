/*
 * Fills the global settings from six numbers in a fixed order, or from built-in values when the
 * file does not exist. Read errors are held meanwhile and taken once, after the close. The session
 * must already hold the caller's security level, as the right to post is worked out from it here.
 */
#include "app/settings.h"

#include "door/session.h"
#include "door/text_file.h"

AppSettings settings;

namespace {

void UseDefaults() {
  settings.ruleColor = 9;
  settings.labelColor = 10;
  settings.nameColor = 12;
  settings.textColor = 11;
  settings.maxPosts = 2;
}

int16_t ReadSetting(TextFile& file) {
  return static_cast<int16_t>(file.ReadNumber());  // a 16-bit field keeps the low half
}

}  // namespace

void LoadSettings() {
  TextFile file(kSettingsFileName, IoCheck::kTested);
  file.OpenRead();
  if (const int error = TakeIoResult(); error == dos_error::kFileNotFound) {
    UseDefaults();
    return;
  } else if (error != 0) {
    // Whatever else kept the file from opening, this is the error reported.
    FileRunError(dos_error::kNotOpenForInput, kSettingsFileName);
  }
  // A file that ends early gives 0 for the numbers it lacks, without an error.
  settings.minSecurity = ReadSetting(file);
  settings.ruleColor = ReadSetting(file);
  settings.labelColor = ReadSetting(file);
  settings.nameColor = ReadSetting(file);
  settings.textColor = ReadSetting(file);
  settings.maxPosts = ReadSetting(file);
  file.Close();  // before the error is taken, so that none of it stays held
  if (const int error = TakeIoResult(); error != 0) FileRunError(error, kSettingsFileName);
  if (settings.maxPosts > kMostPostsKept) settings.maxPosts = kMostPostsKept;
  settings.mayNotPost = session.securityLevel < settings.minSecurity;
}
