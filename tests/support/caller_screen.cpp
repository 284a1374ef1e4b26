/*
 * Turns the bytes a caller receives into UTF-8, gives them to the libvterm emulator, and reads its
 * cells, pen and cursor back in the PC's terms. Input goes from Feed through Translate, which also
 * adds the clearing habits of a BBS terminal; the emulator's replies collect in answers_ until
 * they are taken. The helpers at the top hide the differences from libvterm: its positions count
 * from 0, its colours are in ANSI order and its empty cells hold code 0.
 */
#include "support/caller_screen.h"

#include <vterm.h>

#include "host/charset/cp437.h"

namespace {

constexpr char kFormFeed = '\x0C';
constexpr std::string_view kClearScreen = "\x1B[2J";
constexpr std::string_view kHome = "\x1B[H";
// ANSI colour numbers and the PC's name the same eight colours in another order; the table is
// its own inverse.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A colour that is not a palette index takes the fallback. Only the low three bits of an index
// count, so ANSI red, 1, becomes the PC's 4; brightness comes from the bold flag in PcAttr.
uint8_t PcColour(const VTermColor& colour, uint8_t fallback) {
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return fallback;
  return kAnsiToPc[colour.indexed.idx & 7];
}

// Bold yellow on blue is ANSI 3 on 4: the foreground is 6 + 8 = 14 and the background 1, which
// gives 0x1E. The defaults give 7, grey on black.
uint8_t PcAttr(const VTermColor& fg, const VTermColor& bg, bool bold, bool blink) {
  const uint8_t fore = PcColour(fg, 7) | (bold ? 0x08 : 0);
  return static_cast<uint8_t>((blink ? 0x80 : 0) | PcColour(bg, 0) << 4 | fore);
}

VTermValue Pen(VTerm* terminal, VTermAttr attr) {
  VTermValue value{};
  vterm_state_get_penattr(vterm_obtain_state(terminal), attr, &value);
  return value;
}

VTermScreenCell Cell(VTerm* terminal, int column, int row) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(terminal), VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

// A cell never written to holds 0 and counts as a blank, so the row readers can trim it like a
// typed one.
char32_t CodeAt(VTerm* terminal, int column, int row) {
  const uint32_t code = Cell(terminal, column, row).chars[0];
  return code == 0 ? U' ' : code;
}

VTermPos Cursor(VTerm* terminal) {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal), &position);
  return position;
}

}  // namespace

CallerScreen::CallerScreen(Charset charset, int columns, int rows, Kind kind)
    : terminal_(vterm_new(rows, columns), vterm_free),
      charset_(charset),
      kind_(kind),
      columns_(columns),
      rows_(rows) {
  // The emulator always takes UTF-8; CP437 bytes are turned into it on the way in.
  vterm_set_utf8(terminal_.get(), 1);
  // The emulator keeps this pointer for its replies, so the object has to stay at one address, and
  // the class cannot be copied.
  vterm_output_set_callback(terminal_.get(), OnAnswer, this);
  // Asking for the screen the first time creates the layer that stores cells, so this comes before
  // any input.
  vterm_screen_reset(vterm_obtain_screen(terminal_.get()), 1);
}

CallerScreen::CallerScreen(const std::string& received) : CallerScreen() {
  Feed(received);
}

void CallerScreen::OnAnswer(const char* bytes, std::size_t size, void* self) {
  static_cast<CallerScreen*>(self)->answers_.append(bytes, size);
}

// A form feed is replaced by clear and home, and recent_ is emptied so that bytes on both sides of
// it cannot join into a false match. With UTF-8, bytes from 0x80 up pass unchanged.
void CallerScreen::Translate(char byte, std::string& input) {
  if (kind_ == Kind::kAnsiBbs && byte == kFormFeed) {
    input.append(kClearScreen).append(kHome);
    recent_.clear();
    return;
  }
  if (charset_ == Charset::kCp437 && static_cast<unsigned char>(byte) >= 0x80)
    input += host::Cp437ToUtf8(std::string(1, byte));
  else
    input.push_back(byte);
  // Keeps the last four received bytes, the length of ESC [2J, across calls to Feed. The home code
  // is therefore added right after the J, even if the sequence was split, and added bytes are
  // never recorded.
  recent_.push_back(byte);
  if (recent_.size() > kClearScreen.size()) recent_.erase(0, 1);
  if (kind_ == Kind::kAnsiBbs && recent_ == kClearScreen) input.append(kHome);
}

void CallerScreen::Feed(const std::string& bytes) {
  std::string input;
  for (const char byte : bytes)
    Translate(byte, input);
  vterm_input_write(terminal_.get(), input.data(), input.size());
}

std::string CallerScreen::TakeAnswers() {
  std::string taken;
  // The swap leaves answers_ empty, so each reply is handed out once.
  taken.swap(answers_);
  return taken;
}

uint8_t CallerScreen::CharAt(int column, int row) const {
  return host::UnicodeToCp437(CodeAt(terminal_.get(), column, row));
}

uint8_t CallerScreen::AttrAt(int column, int row) const {
  const VTermScreenCell cell = Cell(terminal_.get(), column, row);
  return PcAttr(cell.fg, cell.bg, cell.attrs.bold, cell.attrs.blink);
}

// Reads the emulator's current pen and not a cell, so it shows a colour change before any
// character is drawn with it.
uint8_t CallerScreen::PenAttr() const {
  VTerm* terminal = terminal_.get();
  return PcAttr(Pen(terminal, VTERM_ATTR_FOREGROUND).color,
                Pen(terminal, VTERM_ATTR_BACKGROUND).color, Pen(terminal, VTERM_ATTR_BOLD).boolean,
                Pen(terminal, VTERM_ATTR_BLINK).boolean);
}

std::u32string CallerScreen::RowCodes(int row) const {
  std::u32string codes;
  for (int column = 1; column <= columns_; ++column)
    codes.push_back(CodeAt(terminal_.get(), column, row));
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the result is empty.
  return codes.substr(0, codes.find_last_not_of(U' ') + 1);
}

// Gives one byte for each column, which lets Find turn a byte offset into a column.
std::string CallerScreen::RowText(int row) const {
  std::string text;
  for (const char32_t code : RowCodes(row))
    text.push_back(static_cast<char>(host::UnicodeToCp437(code)));
  return text;
}

std::string CallerScreen::RowUtf8(int row) const {
  std::string text;
  for (const char32_t code : RowCodes(row))
    host::AppendUtf8(text, code);
  return text;
}

// Offset 0 is column 1, and the pair is column, then row. Text that runs over a row's end, or ends
// in blanks trimmed from it, is not found.
std::optional<std::pair<int, int>> CallerScreen::Find(const std::string& text) const {
  for (int row = 1; row <= rows_; ++row) {
    const std::size_t at = RowText(row).find(text);
    if (at != std::string::npos) return std::make_pair(static_cast<int>(at) + 1, row);
  }
  return std::nullopt;
}

int CallerScreen::CursorColumn() const {
  return Cursor(terminal_.get()).col + 1;
}

int CallerScreen::CursorRow() const {
  return Cursor(terminal_.get()).row + 1;
}
