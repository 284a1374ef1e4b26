#pragma once
// The caller's screen as an emulator independent of the door draws it from the bytes the door
// sent: 80 x 25 cells unless told otherwise, with the PC's character set one byte a character or
// with UTF-8. A BBS caller's ANSI terminal clears the screen on a form feed and also puts the
// cursor home on ESC [2J; an xterm-class terminal does neither (a form feed is a line feed
// there) and wraps a row only when the character after its last column comes. It answers what a
// terminal answers, cursor reports among it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

struct VTerm;

class CallerScreen {
 public:
  enum class Charset { kCp437, kUtf8 };
  enum class Kind { kAnsiBbs, kXterm };

  static constexpr int kDefaultColumns = 80;
  static constexpr int kDefaultRows = 25;

  explicit CallerScreen(Charset charset = Charset::kCp437, int columns = kDefaultColumns,
                        int rows = kDefaultRows, Kind kind = Kind::kAnsiBbs);
  // The default terminal after a whole transcript.
  explicit CallerScreen(const std::string& received);
  CallerScreen(const CallerScreen&) = delete;
  CallerScreen& operator=(const CallerScreen&) = delete;

  // Bytes as they arrive; a sequence may be split anywhere between two calls.
  void Feed(const std::string& bytes);
  // What the terminal sent back since the last call.
  std::string TakeAnswers();

  // Positions are 1-based. Characters are in the PC's character set; one the PC lacks is 0.
  uint8_t CharAt(int column, int row) const;
  // background x 16 + foreground as the PC has them: bit 3 bright, bit 7 blink.
  uint8_t AttrAt(int column, int row) const;
  // The attribute that the next character will take.
  uint8_t PenAttr() const;
  // The row's text in the PC's character set, without trailing blanks.
  std::string RowText(int row) const;
  // The row's text in UTF-8, without trailing blanks.
  std::string RowUtf8(int row) const;
  // Where text (PC character set) first stands within a row, scanning from the top.
  std::optional<std::pair<int, int>> Find(const std::string& text) const;
  int CursorColumn() const;
  int CursorRow() const;
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  static void OnAnswer(const char* bytes, std::size_t size, void* self);
  // Appends what the emulator is to take for one received byte.
  void Translate(char byte, std::string& input);
  // The row's characters without trailing blanks.
  std::u32string RowCodes(int row) const;

  std::unique_ptr<VTerm, void (*)(VTerm*)> terminal_;
  Charset charset_;
  Kind kind_;
  int columns_;
  int rows_;
  // The last few bytes received, for a clearing code split between two feeds.
  std::string recent_;
  std::string answers_;
};
