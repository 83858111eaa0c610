#include "asm/result/assembly_result.h"

#include "base/asm_error.h"
#include "base/unicode_text.h"

void FinishedSegment::fail() const { throw AsmError(*failure_); }

bool is_ram_segment(const std::string& name) {
  std::string u = to_upper(name);
  return u == "ZEROPAGE" || u == "BSS" || u == "RAM";
}

std::vector<LineSpan> ProgramSpans::list() const {
  std::vector<LineSpan> out;
  out.reserve(spans.size());
  PlaceCursor places_at(places);
  for_each([&](size_t, std::uint32_t line, std::uint32_t segment, std::uint32_t offset, std::uint32_t size) {
    const LinePlace& run = places_at.run_of(line);
    out.push_back(LineSpan{run.file, places_at.line_no(run, line), segment, offset, size});
  });
  return out;
}
