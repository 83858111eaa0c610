/*
 * Raises a finished segment's kept failure, recognises RAM-type names, and works out files and
 * line numbers from the compact span records.
 */
#include "asm/result/assembly_result.h"

#include <algorithm>

#include "base/asm_error.h"
#include "base/unicode_text.h"

void FinishedSegment::fail() const { throw AsmError(*failure_); }

bool is_ram_segment(const std::string& name) {
  std::string u = to_upper(name);
  return u == "ZEROPAGE" || u == "BSS" || u == "RAM";
}

std::vector<LineSpan> ProgramSpans::list() const {
  std::vector<LineSpan> out;
  out.reserve(count);
  // Spans come in rising line order, so the cursor moves only forward through the runs.
  PlaceCursor places_at(places);
  for_each([&](size_t, std::uint32_t line, std::uint32_t segment, std::uint32_t offset, std::uint32_t size) {
    const LinePlace& run = places_at.run_of(line);
    out.push_back(LineSpan{run.file, places_at.line_no(run, line), segment, offset, size});
  });
  return out;
}

std::vector<std::pair<const std::string*, std::size_t>> ProgramSpans::lines_by_file() const {
  std::vector<std::pair<const std::string*, std::size_t>> out;
  for (size_t k = 0; k < places.size(); ++k) {
    const LinePlace& run = places[k];
    const std::uint32_t end = k + 1 < places.size() ? places[k + 1].first : std::max(line_count, run.first);
    const auto reach = static_cast<std::size_t>(std::max<std::int64_t>(0, std::int64_t{run.line_no} + (end - run.first)));
    const std::string* key = &run.file.str();
    // Files are matched by the address of their path, so equal paths must share one string.
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == key; });
    if (it == out.end()) out.emplace_back(key, reach);
    else it->second = std::max(it->second, reach);
  }
  return out;
}
