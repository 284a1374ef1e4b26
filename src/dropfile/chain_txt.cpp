/*
 * Fills the shared session from a text drop file, line by line, inside the frame of
 * ReadTextDropFile. Two lines need more than a plain read: the time left, which is in seconds and
 * may carry a fraction, and the rate, which may be a word. For these the raw run is fetched first,
 * adjusted by the helpers and only then turned into a number.
 */
#include "dropfile/chain_txt.h"

#include <algorithm>

#include "door/session.h"
#include "dropfile/drop_file.h"

namespace {

// The empty test is needed because all_of is true for an empty range; without it "3540." would
// count as a number with a fraction.
bool AllDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Boards write the seconds left with a fraction ("3540.00"); its whole seconds count.
std::string WholeSeconds(const std::string& run) {
  const std::size_t point = run.find('.');
  if (point == std::string::npos) return run;
  // "3540.00" splits into "3540" and "00" and gives "3540". If either side is not purely digits,
  // the run goes back unchanged and NumberFromRun judges it as written.
  const std::string whole = run.substr(0, point);
  return AllDigits(whole) && AllDigits(run.substr(point + 1)) ? whole : run;
}

// "KB" stands for a caller at the board's own keyboard.
int32_t RateFromRun(TextFile& file, const std::string& run) {
  return run == "KB" ? 0 : file.NumberFromRun(run);
}

}  // namespace

void ReadChainTxt() {
  const DropFileNames names{
      .inExistenceTest = "CHAIN.TXT", .whenOpened = "CHAIN.TXT", .inMessages = "CHAIN.TXT"};
  ReadTextDropFile(names, [](TextFile& file) {
    file.SkipLines(1);                                                // 1
    session.userAlias = file.ReadText();                              // 2
    session.userName = file.ReadText();                               // 3
    file.SkipLines(7);                                                // 4-10
    session.securityLevel = static_cast<int16_t>(file.ReadNumber());  // 11
    file.SkipLines(2);                                                // 12-13
    session.ansiEnabled = file.ReadTextIs("1");                       // 14
    file.SkipLines(1);                                                // 15
    // A run of "3540.00" becomes 3540 seconds and then 59 minutes.
    session.minutesLeft =
        MinutesFromSeconds(file.NumberFromRun(WholeSeconds(file.ReadNumberRun())));  // 16
    file.SkipLines(3);                                                               // 17-19
    session.baudRate = RateFromRun(file, file.ReadNumberRun());                      // 20
    session.comPort = static_cast<int16_t>(file.ReadNumber());                       // 21
  });
}
