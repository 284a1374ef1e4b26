// Stand-in for the file layer until its branch is merged: just what the post board uses.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "door/session.h"
#include "door/text_file.h"
#include "pc/dos_name_stand_in.h"
#include "pc/machine.h"

namespace pc {

// Turns a DOS path into one the host can open: an exact match wins, otherwise the last component
// is looked up in its directory without regard to case. The directory part must already match by
// case: "DATA\BOARD.TXT" can find DATA/board.txt, but not data/board.txt. With no match the
// converted path itself comes back, so Create can still make a new file there.
std::string ResolveDosPath(const std::string& dosName) {
  std::string path = dosName.substr(0, 79);
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  struct stat exact {};
  if (stat(path.c_str(), &exact) == 0) return path;
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return path;
  std::string found = path;
  while (dirent* entry = readdir(listing))
    if (strcasecmp(entry->d_name, base.c_str()) == 0) {
      found = slash == std::string::npos ? entry->d_name : dir + "/" + entry->d_name;
      break;
    }
  closedir(listing);
  return found;
}

}  // namespace pc

namespace {
// Shared by all files opened with IoCheck::kTested. While it is nonzero, AtEnd reports true and
// the reads return an empty text or 0, until TakeIoResult clears it.
int heldError = 0;
constexpr int kCtrlZ = 0x1A;
}  // namespace

int TakeIoResult() {
  const int taken = heldError;
  heldError = 0;
  return taken;
}

struct TextFile::State {
  FILE* file = nullptr;
  bool writing = false;
};

TextFile::TextFile(std::string name, IoCheck check)
    : name_(std::move(name)), check_(check), state_(new State) {}

TextFile::~TextFile() {
  if (state_->file != nullptr) fclose(state_->file);
  delete state_;
}

void TextFile::OpenRead() {
  state_->file = fopen(pc::ResolveDosPath(name_).c_str(), "rb");
  if (state_->file == nullptr) Fail(errno == ENOENT ? dos_error::kFileNotFound : 5);
}

void TextFile::Create() {
  state_->file = fopen(pc::ResolveDosPath(name_).c_str(), "wb");
  state_->writing = true;
  if (state_->file == nullptr) Fail(5);
}

void TextFile::Close() {
  if (state_->file == nullptr) return;
  const bool failed = fclose(state_->file) != 0;
  // The stream is gone even when fclose fails, so the pointer is cleared before Fail can leave
  // this method; otherwise the destructor would close it a second time.
  state_->file = nullptr;
  if (failed) Fail(state_->writing ? dos_error::kDiskWrite : dos_error::kDiskRead);
}

bool TextFile::IsOpen() const {
  return state_->file != nullptr;
}

bool TextFile::AtEnd() {
  if (heldError != 0 || state_->file == nullptr) return true;
  const int ch = getc(state_->file);
  if (ch == EOF || ch == kCtrlZ) return true;
  ungetc(ch, state_->file);
  return false;
}

std::string TextFile::ReadText() {
  std::string text;
  if (AtEnd()) return text;
  for (int ch = getc(state_->file); ch != EOF && ch != kCtrlZ; ch = getc(state_->file)) {
    if (ch == '\r') {
      const int next = getc(state_->file);
      // A CR ends the line with or without an LF after it; any other byte goes back, so "a\rb"
      // reads as "a" and then "b".
      if (next != '\n' && next != EOF) ungetc(next, state_->file);
      return text;
    }
    if (ch == '\n') return text;
    // Bytes beyond kMaxText are still consumed, so the next read starts on the next line and not
    // in the rest of this one.
    if (text.size() < kMaxText) text.push_back(static_cast<char>(ch));
  }
  // The Ctrl-Z that ended the text goes back, so that the next AtEnd meets it and reports the end.
  if (!feof(state_->file)) ungetc(kCtrlZ, state_->file);
  return text;
}

// Skips blanks and line ends, takes one run of at most 32 characters and drops the rest of that
// line: "  12 abc" gives 12.
int32_t TextFile::ReadNumber() {
  if (heldError != 0 || state_->file == nullptr) return 0;
  int ch = getc(state_->file);
  while (ch != EOF && ch != kCtrlZ && ch <= 0x20)
    ch = getc(state_->file);
  if (ch == EOF || ch == kCtrlZ) return 0;
  std::string run;
  while (ch != EOF && ch != kCtrlZ && ch > 0x20 && run.size() < 32) {
    run.push_back(static_cast<char>(ch));
    ch = getc(state_->file);
  }
  // The byte after the number goes back first: if it is the line end, ReadText must see it here,
  // or it would swallow the whole next line.
  if (ch != EOF) ungetc(ch, state_->file);
  ReadText();
  // The sign comes before the '$', so "-$10" is -16. A sign or '$' with no digits after it is an
  // invalid number.
  std::size_t at = run[0] == '+' || run[0] == '-' ? 1 : 0;
  const int base = at < run.size() && run[at] == '$' ? 16 : 10;
  if (base == 16) ++at;
  if (at == run.size()) {
    Fail(dos_error::kInvalidNumber);
    return 0;
  }
  int64_t value = 0;
  for (; at < run.size(); ++at) {
    const int digit = isdigit(run[at])                  ? run[at] - '0'
                      : base == 16 && isxdigit(run[at]) ? (tolower(run[at]) - 'a' + 10)
                                                        : -1;
    // Checking after each digit keeps value far below the 64-bit limit. "$FFFFFFFF" passes and
    // comes back as -1 through the 32-bit cast, while "4294967296" fails.
    if (digit < 0 || (value = value * base + digit) > 0xFFFFFFFFLL) {
      Fail(dos_error::kInvalidNumber);
      return 0;
    }
  }
  return static_cast<int32_t>(run[0] == '-' ? -value : value);
}

void TextFile::WriteLine(const std::string& text) {
  Write(text + "\r\n");
}

void TextFile::Write(const std::string& text) {
  if (state_->file == nullptr) return Fail(dos_error::kFileNotOpen);
  if (fwrite(text.data(), 1, text.size(), state_->file) != text.size()) Fail(dos_error::kDiskWrite);
}

// A tested file keeps the first error and ignores later ones until it is taken; an untested file
// goes straight to a run-time error that names the file.
void TextFile::Fail(int errorNumber) {
  if (check_ == IoCheck::kTested) {
    if (heldError == 0) heldError = errorNumber;
    return;
  }
  pc::RunError(errorNumber, "Runtime error " + std::to_string(errorNumber) + " (" + name_ + ")");
}
