/*
 * Keeps the state the passes share: the segments and the current one, the names met in operands,
 * and the binary files read. Selecting a segment sets the current one, which the overflow message
 * relies on. Expressions are evaluated against the symbols at the current location counter or at
 * one the caller gives.
 */
#include "asm/passes/pass_context.h"

#include <algorithm>

#include "asm/text/binary_file.h"
#include "base/asm_error.h"
#include "asm/text/file_search.h"

// The tables share one NameTable, so an id means the same name in each. The class must declare
// names before them, since members are built in declaration order.
PassContext::PassContext(std::vector<std::string> include_paths_)
    : include_paths(std::move(include_paths_)),
      names(std::make_shared<NameTable>()),
      symbols(names),
      constants(names),
      exprs_(names) {}

void PassContext::select_segment(const std::string& name, std::optional<Int> origin,
                                 std::optional<Int> size, std::optional<Int> fill) {
  auto it = segments.find(name);
  if (it == segments.end()) {
    it = segments.emplace(name, Segment(name, origin, size, fill)).first;
    it->second.number = static_cast<std::uint32_t>(segment_order.size());
    if (!is_ram_segment(name)) it->second.stored_bytes = &stored_bytes_;
    segment_order.push_back(name);
  }
  Segment& s = it->second;
  if (origin) s.origin = *origin;
  if (size) s.size = *size;
  if (fill) s.fill = static_cast<int>(low_bits(*fill, 8));
  // Only an untouched segment starts at its origin; one selected again carries on from its own
  // counter.
  if (s.data.empty() && s.pc == 0) s.pc = s.origin;
  cur = &s;
}

void PassContext::clear_segments() {
  segments.clear();
  segment_order.clear();
  // The segment it pointed to is gone, so one must be selected again before cur is used.
  cur = nullptr;
  stored_bytes_ = 0;
}

void PassContext::counter_overflow() {
  throw AsmError("location counter overflow in segment " + cur->name);
}

std::optional<Int> PassContext::eval(std::string_view text, bool required) {
  return eval_at(text, pc(), required);
}

std::optional<Int> PassContext::eval_at(std::string_view text, Int pc_value, bool required) {
  return evaluate_expr(exprs_.get(text), symbols, pc_value, required);
}

void PassContext::add_symbol_ref(std::string_view name) { add_symbol_ref(names->intern(name)); }

void PassContext::add_symbol_ref(int id) {
  auto i = static_cast<size_t>(id);
  // Grows to cover every name known so far, so that marking them one by one does not resize each
  // time.
  if (i >= symbol_refs.size()) symbol_refs.resize(std::max(i + 1, names->size()), 0);
  symbol_refs[i] = 1;
}

bool PassContext::is_symbol_ref(std::string_view name) const {
  return is_symbol_ref_id(names->find(name));
}

std::string PassContext::find_include(const std::string& name, const std::string& current_dir) const {
  if (!binary_source) return find_include_file(name, current_dir, include_paths);
  return find_include_file(name, current_dir, include_paths, [this](const std::string& canon) {
    return binary_source(canon) != nullptr;
  });
}

std::shared_ptr<const std::vector<std::uint8_t>> PassContext::binary_file(const std::string& path) {
  // Listed once per path, and before reading, so a file that fails to load is still recorded.
  if (std::find(dependencies.begin(), dependencies.end(), path) == dependencies.end())
    dependencies.push_back(path);
  auto& cached = binary_files[path];
  // The supplied source is asked first; the file is read directly only when it gives nothing.
  if (!cached && binary_source) cached = binary_source(path);
  if (!cached) cached = std::make_shared<const std::vector<std::uint8_t>>(read_binary_file(path));
  return cached;
}
