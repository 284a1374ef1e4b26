#pragma once
// Text files by the door's rules: a line ends at CR, CR LF or LF alone; Ctrl-Z or the physical
// end ends the file; texts are at most 255 bytes; lines are written with CR LF.
//
// Errors are handled in one of two ways. A tested file holds its error in the one held-error
// slot: until TakeIoResult() takes it, every reading step on any file does nothing (texts come
// back empty, numbers 0). An unchecked file ends the program at once through pc::RunError with
// the DOS error number as exit code and a one-line report.
#include <cstdint>
#include <memory>
#include <string>

#include "pc/dos_files.h"

enum class IoCheck { kTested, kUnchecked };

// The one held error of tested file operations (0: none); the program-state reset clears it.
struct HeldIoError {
  int number = 0;
};
extern HeldIoError heldIoError;

// The held error of tested operations, 0 when none; taking it clears it.
int TakeIoResult();

// An unchecked failure: the exit procedure runs, the report line names the file, and the error
// number is the exit code. For a tested operation whose failure the caller does not handle.
[[noreturn]] void FileRunError(int errorNumber, const std::string& name);

class TextFile {
 public:
  TextFile(std::string name, IoCheck check);
  ~TextFile();  // closes without reporting
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Opening. The result is also handled by the file's IoCheck.
  void OpenRead();    // read only
  void Create();      // a new empty file, or an existing one cut to 0 bytes
  void OpenAppend();  // an existing file; a Ctrl-Z in its last 128 bytes cuts it there
  // Output to a file created elsewhere and open for writing; the name is the one for reports.
  void UseForOutput(pc::DosFile file);
  void Close();
  bool IsOpen() const;
  // How the following steps are handled: after a tested open, the reads can end the program.
  void SetCheck(IoCheck check) { check_ = check; }

  // Reading steps; each starts where the previous one stopped.
  std::string ReadText();  // up to the line end, at most 255 bytes, then past the line end
  // Skips bytes up to 0x20, takes the following run above 0x20 as a signed 32-bit decimal or
  // "$" hexadecimal number, then moves past the end of that line. End of file: 0, no error.
  int32_t ReadNumber();
  // The two halves of ReadNumber, for a reader that allows another form of number: the run
  // (empty at the end of the file) and its value (106 when it is no whole number; "" gives 0).
  std::string ReadNumberRun();
  int32_t NumberFromRun(const std::string& run);
  void SkipLines(int count);
  bool ReadTextIs(const std::string& literal) { return ReadText() == literal; }
  bool AtEnd();  // at Ctrl-Z or the physical end; also true while an error is held

  void WriteLine(const std::string& text);
  void Write(const std::string& text);

  const std::string& name() const { return name_; }

 private:
  struct State;
  void Fail(int errorNumber);
  void Reopen();
  bool CanRead();
  int PeekByte();  // the next byte, or kEndOfFile at Ctrl-Z, the physical end or a read error
  void Advance();
  void SkipLineEnd();
  void ReadRestOfLine(std::string* text);  // collects at most 255 bytes when text is given
  void Flush();
  void FlushQuietly();
  int CutAtCtrlZ();

  std::string name_;
  IoCheck check_;
  std::unique_ptr<State> state_;
};

// Text to number: leading blanks skipped, then the rest as a whole must be an optional sign and
// decimal digits or "$" and hex digits (32 bits); anything else, or an empty text, gives 0.
int32_t TextToNumber(const std::string& text);
