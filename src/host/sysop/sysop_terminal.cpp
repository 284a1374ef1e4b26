/*
 * Mirrors a PC text screen on an ncurses terminal and reads the sysop's keys into a KeyTranslator.
 * Until Start has succeeded, and again after Stop, drawing, key reading and suspending do nothing.
 * Draw compares the screen's version and cursor state with what it drew last, and PaintScreen
 * skips the cells that match painted_, a copy of the screen memory. Whatever disturbs the
 * terminal, such as a resize, a notice or a shell, sets redrawAll_ or clears paintedValid_, so
 * that the stale copy is not used.
 */
#include "host/sysop/sysop_terminal.h"

#include <unistd.h>

#include <langinfo.h>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "host/charset/cp437.h"
#include "host/system/print.h"
#include "terminal/output.h"

namespace host {

namespace {

constexpr int kMaxBellsPerDraw = 3;

// The PC's glyphs need a UTF-8 locale; a terminal started without one most likely shows UTF-8
// all the same.
void UseUtf8Locale() {
  setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");
}

bool BlankCell(const pc::TextScreen& screen, int column, int row) {
  const uint8_t ch = screen.CharAt(column, row);
  // 0x70 masks the background: a space on a coloured background can be seen, so it is not blank.
  return (ch == ' ' || ch == 0 || ch == 0xFF) && (screen.AttrAt(column, row) & 0x70) == 0;
}

int LastRowInUse(const pc::TextScreen& screen) {
  for (int row = pc::TextScreen::kRows; row >= 1; --row)
    for (int column = 1; column <= pc::TextScreen::kColumns; ++column)
      if (!BlankCell(screen, column, row)) return row;
  return 0;
}

}  // namespace

void PaintScreen(WINDOW* window, const pc::TextScreen& screen, Palette palette,
                 const uint8_t* painted) {
  // A window of 24 rows shows the text rows and the first status row.
  const int rows = std::min(pc::TextScreen::kRows, getmaxy(window));
  const uint8_t* memory = screen.memory();
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= pc::TextScreen::kColumns; ++column) {
      // A cell is two bytes, and rows and columns count from 1: row 2, column 3 lies at (80 + 2) *
      // 2 = 164.
      const int offset = ((row - 1) * pc::TextScreen::kColumns + column - 1) * 2;
      if (painted && std::memcmp(painted + offset, memory + offset, 2) == 0) continue;
      const CellStyle style = StyleFor(screen.AttrAt(column, row), palette);
      const wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(screen.CharAt(column, row))),
                                L'\0'};
      cchar_t cell;
      setcchar(&cell, glyph, style.attributes, style.pair, nullptr);
      // The bottom right cell cannot move the cursor on: ncurses says so, and draws it anyway.
      mvwadd_wch(window, row - 1, column - 1, &cell);
    }
  }
}

std::string LastScreenText(const pc::TextScreen& screen) {
  std::string out;
  const int lastRow = LastRowInUse(screen);
  for (int row = 1; row <= lastRow; ++row) {
    int lastColumn = pc::TextScreen::kColumns;
    while (lastColumn > 0 && BlankCell(screen, lastColumn, row))
      --lastColumn;
    // No attribute byte equals -1, so a row with cells to show opens with its own colour sequence,
    // needed after the reset that ended the row before.
    int attribute = -1;
    for (int column = 1; column <= lastColumn; ++column) {
      if (screen.AttrAt(column, row) != attribute) {
        attribute = screen.AttrAt(column, row);
        out += AnsiColorSequence(static_cast<uint8_t>(attribute));
      }
      AppendUtf8(out, Cp437ToUnicode(screen.CharAt(column, row)));
    }
    out += "\x1B[0m\r\n";
  }
  return out;
}

SysopTerminal::SysopTerminal(std::function<void(uint8_t)> press) : keys_(std::move(press)) {}

SysopTerminal::~SysopTerminal() {
  // Stop sets screen_ to null, so ncurses is ended once, either there or here.
  if (screen_) {
    endwin();
    delscreen(screen_);
  }
}

bool SysopTerminal::Start() {
  if (screen_) return true;
  // ncurses takes its character handling from the locale, so this must come before newterm.
  UseUtf8Locale();
  screen_ = newterm(nullptr, stdout, stdin);
  if (!screen_) return false;
  set_escdelay(kEscapeWaitMs);
  // raw() delivers Ctrl+C and its kin as keys instead of signals, and nonl() lets Enter arrive as
  // a carriage return.
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // wget_wch then gives ERR when no key is waiting, which is what ends the loop in ReadKeys.
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  if (has_colors()) {
    start_color();
    palette_ = DetectPalette();
    InitColourPairs(palette_);
  }
  redrawAll_ = true;
  return true;
}

bool SysopTerminal::TooSmall() const {
  return LINES < kFewestRows || COLS < pc::TextScreen::kColumns;
}

void SysopTerminal::ShowSizeMessage() {
  erase();
  const std::string size = std::to_string(COLS) + "x" + std::to_string(LINES);
  mvaddstr(0, 0, "This terminal is too small for the door's screen:");
  mvaddstr(1, 0, ("it is " + size + ", the screen needs 80x24 at least.").c_str());
  mvaddstr(2, 0, "The caller is served as usual.");
  curs_set(0);
}

void SysopTerminal::Draw(const pc::TextScreen& screen, bool cursorHidden) {
  if (!screen_) return;
  const bool changed =
      redrawAll_ || screen.version() != drawnVersion_ || cursorHidden != drawnCursorHidden_;
  // Bells ring even when nothing needs drawing, but at most three in one call: with 2 rung and 10
  // counted, three sound and drawnBells_ becomes 10, so the rest are not made up later.
  if (screen.bells() > drawnBells_) {
    for (int bell = drawnBells_; bell < screen.bells() && bell < drawnBells_ + kMaxBellsPerDraw;
         ++bell)
      beep();
    drawnBells_ = screen.bells();
  }
  if (!changed) return;
  drawnVersion_ = screen.version();
  drawnCursorHidden_ = cursorHidden;
  if (redrawAll_) {
    // curscr is ncurses' picture of the real terminal; with this flag the next refresh repaints
    // everything instead of trusting that picture.
    clearok(curscr, TRUE);
    paintedValid_ = false;
  }
  redrawAll_ = false;
  if (TooSmall()) {
    ShowSizeMessage();
    // The message erased the door's cells, so the next paint must put all of them back.
    paintedValid_ = false;
  } else {
    // Only the cells that changed since the last paint are handed to ncurses.
    PaintScreen(stdscr, screen, palette_, paintedValid_ ? painted_.data() : nullptr);
    std::memcpy(painted_.data(), screen.memory(), painted_.size());
    paintedValid_ = true;
    // The paint may have covered the held notice, so it goes on top again. PutNotice clears
    // paintedValid_, so the next paint takes every cell.
    if (!heldNotice_.empty()) PutNotice(heldNotice_);
    // On a terminal of 24 rows the screen's row 25 is not shown, and a cursor there is hidden.
    const bool cursorShown = !cursorHidden && screen.cursorRow() <= LINES;
    if (cursorShown) move(screen.cursorRow() - 1, screen.cursorColumn() - 1);
    curs_set(cursorShown ? 1 : 0);
  }
  refresh();
}

void SysopTerminal::Switch(const pc::TextScreen& screen) {
  // The other screen's version may happen to equal drawnVersion_, so only this flag makes sure
  // that it is drawn.
  redrawAll_ = true;
  drawnBells_ = screen.bells();
}

void SysopTerminal::Resize(int columns, int rows) {
  if (!screen_) return;
  resizeterm(rows, columns);
  redrawAll_ = true;
}

void SysopTerminal::ShowNotice(const std::string& text) {
  if (!screen_) return;
  PutNotice(text);
  refresh();
}

void SysopTerminal::HoldNotice(const std::string& text) {
  heldNotice_ = text;
  ShowNotice(text);
}

// On the last row the door's screen paints, so that its next change paints over it.
void SysopTerminal::PutNotice(const std::string& text) {
  paintedValid_ = false;  // the notice covers cells the next paint must put back
  attrset(A_REVERSE);
  mvaddstr(std::min(LINES, pc::TextScreen::kRows) - 1, 0,
           text.substr(0, static_cast<std::size_t>(COLS) - 1).c_str());
  clrtoeol();
  attrset(A_NORMAL);
}

void SysopTerminal::ReadKeys() {
  if (!screen_) return;
  wint_t key = 0;
  for (;;) {
    const int kind = wget_wch(stdscr, &key);
    if (kind == ERR) break;
    // A resize is no key press: it neither lifts a held notice nor reaches the translator.
    if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
      redrawAll_ = true;
      continue;
    }
    // The key that lifts the notice is still delivered; the redraw waits for the next Draw.
    if (!heldNotice_.empty()) {
      heldNotice_.clear();
      redrawAll_ = true;
    }
    keys_.Feed({kind == KEY_CODE_YES, static_cast<uint32_t>(key)});
  }
  keys_.EndOfBurst();
}

void SysopTerminal::Beep() {
  if (screen_) beep();
}

void SysopTerminal::Suspend() {
  if (!screen_) return;
  // Records the terminal modes in use now, which Resume brings back with reset_prog_mode.
  def_prog_mode();
  // The program starts below what was drawn last, on the same screen, not the one from before
  // the door; its keys are the terminal's plain ones.
  keypad(stdscr, FALSE);
  attrset(A_NORMAL);
  curs_set(1);
  // Sends what is still pending before the terminal goes back to the shell's modes.
  refresh();
  reset_shell_mode();
}

void SysopTerminal::Resume() {
  if (!screen_) return;
  reset_prog_mode();
  keypad(stdscr, TRUE);
  // The program wrote over the screen behind ncurses' back.
  redrawAll_ = true;
}

void SysopTerminal::Stop(const pc::TextScreen& screen) {
  if (!screen_) return;
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  // Printed after endwin, so that ncurses no longer controls the terminal and the text stays.
  Print(LastScreenText(screen));
}

}  // namespace host
