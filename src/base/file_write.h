#pragma once
// Output files are replaced whole and atomically: written to a temporary file
// in the same directory, then renamed over the target.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Throws AsmError with a readable message when the file cannot be written.
// A large file that is replaced is removed on a thread of its own once the
// new one is in place; wait_for_replaced_files() waits for those removals
// (and runs by itself when the program ends).
void write_file_atomic(const std::string& path, std::string_view content);
void wait_for_replaced_files();

// A file made piece by piece that, like write_file_atomic, replaces its path
// only whole. Pieces are appended to text(); once they pass `spill_at` bytes
// they go on to a temporary file beside the target, so a large file need not
// be held in memory. finish() puts it in place (or fails as write_file_atomic
// would, with the same messages); dropped unfinished, it leaves the path as
// it was and removes its temporary file.
class StagedFile {
 public:
  explicit StagedFile(std::string path, size_t spill_at = size_t{1} << 20);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  std::string& text() { return text_; }
  // Moves the text to the temporary file once it is large enough. Targets
  // that are written in place, and any trouble making the temporary file,
  // keep the text in memory for finish() instead.
  void spill_if_large();
  // Forgets everything made so far.
  void restart();
  void finish();

 private:
  struct Temp;
  std::string path_;
  size_t spill_at_;
  std::string text_;
  std::unique_ptr<Temp> temp_;
  bool keep_in_memory_ = false;
};
