/*
 * Reads and writes text files line by line over a DOS file, with a buffer for each direction.
 * Reading rests on PeekByte, which refills the input and turns a Ctrl-Z or the physical end into
 * one end mark. Written text gathers in memory until 4096 bytes are there or the file is closed. A
 * reported error goes to Fail, which ends the program for an unchecked file and otherwise holds
 * the number in heldIoError. That record is shared by all text files: while it holds a number,
 * reads give empty text or 0 until TakeIoResult clears it.
 */
#include "door/text_file.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "door/session.h"
#include "pc/machine.h"

HeldIoError heldIoError;

namespace {

constexpr int kEndOfFile = -1;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr std::size_t kMaxNumberRun = 32;
constexpr std::size_t kBufferBytes = 4096;
constexpr int64_t kCtrlZSearchBytes = 128;

const char* ErrorMeaning(int errorNumber) {
  switch (errorNumber) {
    case dos_error::kFileNotFound:
      return "file not found";
    case dos_error::kPathNotFound:
      return "path not found";
    case dos_error::kAccessDenied:
      return "access denied";
    case dos_error::kDiskRead:
      return "disk read error";
    case dos_error::kDiskWrite:
      return "disk write error";
    case dos_error::kFileNotOpen:
      return "file not open";
    case dos_error::kNotOpenForInput:
      return "file not open for input";
    case dos_error::kNotOpenForOutput:
      return "file not open for output";
    case dos_error::kInvalidNumber:
      return "invalid number";
    default:
      return "file error";
  }
}

int DigitValue(char ch, bool hex) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (hex && ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (hex && ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// An optional sign, then decimal digits or "$" and hex digits, as a whole; 32 bits.
bool ParseWholeNumber(std::string_view text, int32_t& value) {
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // Empty text, a lone sign and a lone "$" are not numbers.
  if (i == text.size()) return false;
  // Hex is a 32-bit pattern ($FFFFFFFF is -1); decimal must fit the signed range.
  const uint64_t limit = hex ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
  // The limit is tested after each digit, so the 64-bit value cannot overflow before it is
  // refused. "$1F" goes 1, then 1 * 16 + 15 = 31.
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], hex);
    if (digit < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    if (magnitude > limit) return false;
  }
  // Negating without a sign lets -2147483648 through: its magnitude 0x80000000 negates to itself,
  // which is the lowest int32_t.
  const auto bits = static_cast<uint32_t>(magnitude);
  value = static_cast<int32_t>(negative ? 0u - bits : bits);
  return true;
}

}  // namespace

// Taking the number clears it, so a second call gives 0; keep the result if it is needed twice.
int TakeIoResult() {
  const int number = heldIoError.number;
  heldIoError.number = 0;
  return number;
}

int32_t TextToNumber(const std::string& text) {
  // For text that is empty or all blanks the search gives npos, and min brings it back to a start
  // substr accepts. Only leading blanks are skipped: "12 " gives 0.
  const std::size_t start = std::min(text.find_first_not_of(' '), text.size());
  int32_t value = 0;
  return ParseWholeNumber(std::string_view(text).substr(start), value) ? value : 0;
}

// A file goes back to closed by getting a new State, so no buffer, position or end flag reaches
// the next opening.
struct TextFile::State {
  enum class Mode { kClosed, kInput, kOutput };
  pc::DosFile file;
  Mode mode = Mode::kClosed;
  std::array<char, kBufferBytes> input{};
  std::size_t inputPos = 0;
  std::size_t inputLength = 0;
  bool physicalEnd = false;
  std::string output;
};

TextFile::TextFile(std::string name, IoCheck check)
    : name_(std::move(name)), check_(check), state_(std::make_unique<State>()) {}

// An error in this last write is dropped; only Close reports it.
TextFile::~TextFile() {
  FlushQuietly();
}

void TextFile::FlushQuietly() {
  if (state_->mode == State::Mode::kOutput && !state_->output.empty())
    state_->file.Write(state_->output.data(), state_->output.size());
}

void FileRunError(int errorNumber, const std::string& name) {
  pc::RunError(errorNumber, "File error " + std::to_string(errorNumber) + " (" +
                                ErrorMeaning(errorNumber) + ") on " + name);
}

void TextFile::Fail(int errorNumber) {
  if (check_ == IoCheck::kUnchecked) FileRunError(errorNumber, name_);
  // The first error stays until it is taken, and later ones are dropped.
  if (heldIoError.number == 0) heldIoError.number = errorNumber;
}

// Opening an open file closes it first, without reporting.
void TextFile::Reopen() {
  FlushQuietly();
  if (state_->mode != State::Mode::kClosed) state_ = std::make_unique<State>();
}

void TextFile::OpenRead() {
  Reopen();
  if (const int error = state_->file.OpenRead(name_)) return Fail(error);
  // Set only after the open succeeded, so a failed one leaves the file closed to later reads.
  state_->mode = State::Mode::kInput;
}

void TextFile::Create() {
  Reopen();
  if (const int error = state_->file.Create(name_)) return Fail(error);
  state_->mode = State::Mode::kOutput;
}

// Takes over a file that is already open; writing goes on from wherever its position stands.
void TextFile::UseForOutput(pc::DosFile file) {
  Reopen();
  if (!file.IsOpen()) return Fail(dos_error::kFileNotOpen);
  state_->file = std::move(file);
  state_->mode = State::Mode::kOutput;
}

void TextFile::OpenAppend() {
  Reopen();
  // Opened for reading too, because the search for a Ctrl-Z reads the tail before anything is
  // written.
  int error = state_->file.OpenReadWrite(name_);
  if (!error) error = CutAtCtrlZ();
  int64_t end = 0;
  // The search has moved the position, so the end is sought after the cut.
  if (!error) error = state_->file.SeekEnd(end);
  if (error) {
    state_->file.Close();
    return Fail(error);
  }
  state_->mode = State::Mode::kOutput;
}

// So that appended lines follow the text directly, not a Ctrl-Z that ends the file.
int TextFile::CutAtCtrlZ() {
  pc::DosFile& file = state_->file;
  int64_t size = 0;
  if (const int error = file.Size(size)) return error;
  // With 1000 bytes the search begins at 872, and a Ctrl-Z at index 100 of the tail cuts the file
  // to 972. A shorter file than 128 bytes is searched from 0.
  const int64_t from = std::max<int64_t>(0, size - kCtrlZSearchBytes);
  std::array<char, kCtrlZSearchBytes> tail{};
  std::size_t got = 0;
  if (const int error = file.Seek(from)) return error;
  if (const int error = file.Read(tail.data(), tail.size(), got)) return error;
  const auto ctrlZ = std::find(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(got),
                               static_cast<char>(kCtrlZ));
  if (ctrlZ == tail.begin() + static_cast<std::ptrdiff_t>(got)) return 0;
  return file.Truncate(from + (ctrlZ - tail.begin()));
}

void TextFile::Close() {
  if (state_->mode == State::Mode::kClosed) return Fail(dos_error::kFileNotOpen);
  // The file is closed even when the last buffer cannot be written.
  int error = 0;
  if (state_->mode == State::Mode::kOutput && !state_->output.empty())
    error = state_->file.Write(state_->output.data(), state_->output.size());
  const int closeError = state_->file.Close();
  // Replaced before the error is reported, so the object is closed and can be opened again even
  // after a failed write.
  state_ = std::make_unique<State>();
  if (!error) error = closeError;
  if (error) Fail(error);
}

bool TextFile::IsOpen() const {
  return state_->mode != State::Mode::kClosed;
}

bool TextFile::CanRead() {
  // The held error may come from another file; it blocks this one without adding a new error.
  if (heldIoError.number != 0) return false;
  if (state_->mode == State::Mode::kInput) return true;
  Fail(dos_error::kNotOpenForInput);
  return false;
}

int TextFile::PeekByte() {
  State& s = *state_;
  if (s.inputPos == s.inputLength) {
    if (s.physicalEnd) return kEndOfFile;
    const int error = s.file.Read(s.input.data(), s.input.size(), s.inputLength);
    s.inputPos = 0;
    if (error || s.inputLength == 0) {
      s.inputLength = 0;
      s.physicalEnd = true;
      if (error) Fail(error);
      return kEndOfFile;
    }
  }
  const auto byte = static_cast<uint8_t>(s.input[s.inputPos]);
  // The Ctrl-Z is not consumed, so every later peek meets it again and the end stays the end.
  return byte == kCtrlZ ? kEndOfFile : byte;
}

// Call only after PeekByte gave a byte: past the buffer's length the test for a refill would no
// longer match.
void TextFile::Advance() {
  ++state_->inputPos;
}

void TextFile::SkipLineEnd() {
  const int ch = PeekByte();
  if (ch == '\n') return Advance();
  if (ch != '\r') return;
  Advance();
  // The peek refills when the CR was the buffer's last byte, so a CR LF split between two reads is
  // still one line end.
  if (PeekByte() == '\n') Advance();
}

void TextFile::ReadRestOfLine(std::string* text) {
  // A buffer's run at a time, up to the line end, a Ctrl-Z or the end of what was read.
  while (PeekByte() != kEndOfFile) {
    State& s = *state_;
    const char* from = s.input.data() + s.inputPos;
    const char* to = s.input.data() + s.inputLength;
    const char* stop = std::find_if(from, to, [](char ch) {
      return ch == '\r' || ch == '\n' || static_cast<uint8_t>(ch) == kCtrlZ;
    });
    const auto run = static_cast<std::size_t>(stop - from);
    if (text && text->size() < kMaxText) text->append(from, std::min(run, kMaxText - text->size()));
    s.inputPos += run;
    if (stop != to) break;
  }
  SkipLineEnd();
}

std::string TextFile::ReadText() {
  if (!CanRead()) return "";
  std::string text;
  ReadRestOfLine(&text);
  // An error in mid-line discards the part already read.
  return heldIoError.number == 0 ? text : "";
}

std::string TextFile::ReadNumberRun() {
  if (!CanRead()) return "";
  int ch = PeekByte();
  // CR and LF count as blanks here, so empty lines before a number are passed over. The end mark
  // is -1 and needs its own test, or the loop would run past it.
  for (; ch != kEndOfFile && ch <= ' '; ch = PeekByte())
    Advance();
  std::string run;
  for (; ch != kEndOfFile && ch > ' ' && run.size() < kMaxNumberRun; ch = PeekByte()) {
    run.push_back(static_cast<char>(ch));
    Advance();
  }
  // The rest of the line goes too: "12 blue" gives 12 and the next read starts on the following
  // line.
  if (!run.empty()) ReadRestOfLine(nullptr);
  return heldIoError.number == 0 ? run : "";
}

int32_t TextFile::NumberFromRun(const std::string& run) {
  int32_t value = 0;
  // The run is empty at the end of the file, which counts as 0 and not as an invalid number.
  if (run.empty()) return 0;
  if (!ParseWholeNumber(run, value)) Fail(dos_error::kInvalidNumber);
  return value;
}

int32_t TextFile::ReadNumber() {
  return NumberFromRun(ReadNumberRun());
}

void TextFile::SkipLines(int count) {
  for (int line = 0; line < count && CanRead(); ++line)
    ReadRestOfLine(nullptr);
}

bool TextFile::AtEnd() {
  // While an error is held nothing is read, so a loop up to the end must stop.
  if (!CanRead()) return true;
  return PeekByte() == kEndOfFile;
}

void TextFile::Write(const std::string& text) {
  if (state_->mode != State::Mode::kOutput) return Fail(dos_error::kNotOpenForOutput);
  state_->output += text;
  // A write error shows only in the call that fills the buffer, or in Close.
  if (state_->output.size() >= kBufferBytes) Flush();
}

void TextFile::WriteLine(const std::string& text) {
  Write(text + "\r\n");
}

void TextFile::Flush() {
  const int error = state_->file.Write(state_->output.data(), state_->output.size());
  // Cleared even after a failure, so Close does not write the same text again.
  state_->output.clear();
  if (error) Fail(error);
}
