#include "output/dbg_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/asm_error.h"
#include "base/file_write.h"

namespace {

// Rows go to the text through a small buffer: a large program has hundreds of
// thousands of rows, and appending their many short pieces to the string one
// at a time costs more than making them.
class RowOut {
 public:
  explicit RowOut(std::string& text) : text_(text) {}
  void operator+=(std::string_view s) {
    if (s.size() > sizeof buf_) {
      flush();
      text_.append(s);
      return;
    }
    room(s.size());
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  void operator+=(char c) {
    room(1);
    *p_++ = c;
  }
  // Up to n characters written at the returned place; done() takes the end.
  char* at(std::size_t n) {
    room(n);
    return p_;
  }
  void done(char* end) { p_ = end; }
  void flush() {
    text_.append(buf_, p_);
    p_ = buf_;
  }

 private:
  void room(std::size_t n) {
    if (static_cast<std::size_t>(buf_ + sizeof buf_ - p_) < n) flush();
  }
  std::string& text_;
  char buf_[4096];
  char* p_ = buf_;
};

void add_dec(RowOut& out, long long v) {
  char* p = out.at(24);
  out.done(std::to_chars(p, p + 24, v).ptr);
}

// "0x" and at least `width` upper-case hex digits.
void add_hex(RowOut& out, unsigned long long v, int width) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, 16);
  const auto n = static_cast<int>(end - buf);
  char* p = out.at(48);
  *p++ = '0';
  *p++ = 'x';
  for (int i = n; i < width; ++i) *p++ = '0';
  for (char* d = buf; d != end; ++d) *p++ = static_cast<char>(*d >= 'a' ? *d - 'a' + 'A' : *d);
  out.done(p);
}

// A quoted name; the format has no escapes, so a quote cannot appear inside.
void add_quoted(RowOut& out, std::string_view s) {
  out += '"';
  for (char c : s) out += c == '"' ? '\'' : c;
  out += '"';
}

}  // namespace

void write_dbg_file(const AssemblyResult& r, const std::string& image_path,
                    const std::string& path) {
  // Files: everything the assembly read, in the order it read them, then any
  // other file a line or definition names.
  std::deque<std::string> files;  // a deque: file_id views its texts
  std::unordered_map<std::string_view, std::size_t> file_id;
  auto file_of = [&](const std::string& path) {
    auto it = file_id.find(path);
    if (it != file_id.end()) return it->second;
    files.push_back(path);
    file_id.emplace(files.back(), files.size() - 1);
    return files.size() - 1;
  };
  for (const std::string& dep : r.dependencies) file_of(dep);
  // Lines name their file by an interned path: a program names few files, so
  // the pointers are looked up in a short list rather than hashed each time.
  std::vector<std::pair<const std::string*, std::size_t>> by_pointer;
  auto file_of_path = [&](const FilePath& path) {
    const std::string* key = &path.str();
    for (const auto& [p, id] : by_pointer)
      if (p == key) return id;
    const std::size_t id = file_of(path.str());
    by_pointer.emplace_back(key, id);
    return id;
  };

  // Per file and line number: 0 for no row, otherwise 1 + its span count;
  // later the row's id. A 200k-line program has as many rows, so these are
  // flat arrays, not maps.
  std::vector<std::vector<std::uint32_t>> mark;
  auto mark_line = [&](std::size_t f, std::int32_t line, std::uint32_t spans) {
    if (f >= mark.size()) mark.resize(f + 1);
    std::vector<std::uint32_t>& m = mark[f];
    const auto i = static_cast<std::size_t>(std::max<std::int32_t>(line, 0));
    if (i >= m.size()) m.resize(std::max(i + 1, m.size() * 2), 0);
    m[i] = (m[i] ? m[i] : 1) + spans;
  };
  // Spans: each line's own, then the invocation lines' over their expansions.
  const std::size_t span_count = r.line_spans.size() + r.call_spans.size();
  auto span_at_index = [&](std::size_t i) -> const LineSpan& {
    return i < r.line_spans.size() ? r.line_spans[i] : r.call_spans[i - r.line_spans.size()];
  };
  std::vector<std::uint32_t> span_file(span_count);
  for (std::size_t i = 0; i < span_count; ++i) {
    const LineSpan& s = span_at_index(i);
    span_file[i] = static_cast<std::uint32_t>(file_of_path(s.file));
    mark_line(span_file[i], s.line_no, 1);
  }

  // Symbols in name id order: ids need only be dense, and this needs no
  // sorting and no lookup by name.
  struct SymRow {
    int id;
    std::uint32_t file;
    std::int32_t line;
    bool label;
  };
  std::vector<SymRow> syms;
  const std::vector<int> ids = r.symbols.ids();
  syms.reserve(ids.size());
  const NameTable& names = *r.names;
  std::vector<std::int32_t> sym_of(names.size(), -1);  // by name id: its row
  for (int id : ids) {
    const bool label = !r.constants.has(id);
    const DefSites& sites = label ? r.definitions : r.constant_definitions;
    if (!sites.contains(id)) continue;  // no source line to point at
    const DefSite& site = sites.at(id);
    const auto line = static_cast<std::int32_t>(site.line_no);
    const auto f = static_cast<std::uint32_t>(file_of_path(site.file));
    mark_line(f, line, 0);
    if (static_cast<std::size_t>(id) < sym_of.size())
      sym_of[static_cast<std::size_t>(id)] = static_cast<std::int32_t>(syms.size());
    syms.push_back(SymRow{id, f, line, label});
  }
  // The lines naming each symbol, grouped by symbol row (ref_at[row] ..
  // ref_at[row + 1] in ref_lines, filled once the rows have ids).
  std::vector<std::uint32_t> ref_at(syms.size() + 1, 0);
  std::vector<std::uint32_t> ref_file(r.ref_sites.size());
  for (std::size_t i = 0; i < r.ref_sites.size(); ++i) {
    const RefSite& site = r.ref_sites[i];
    const auto id = static_cast<std::size_t>(site.id);
    if (id >= sym_of.size() || sym_of[id] < 0) continue;
    ref_file[i] = static_cast<std::uint32_t>(file_of_path(site.file));
    mark_line(ref_file[i], site.line_no, 0);
    ++ref_at[static_cast<std::size_t>(sym_of[id]) + 1];
  }
  for (std::size_t i = 0; i < syms.size(); ++i) ref_at[i + 1] += ref_at[i];

  // Row ids by file and line, so that a reader sees each file's lines in
  // order; the rows' spans one after another (span_at[id] .. span_at[id + 1]).
  std::vector<std::uint32_t> span_at{0};
  for (std::vector<std::uint32_t>& m : mark)
    for (std::uint32_t& v : m)
      if (v) {
        const std::uint32_t spans = v - 1;
        v = static_cast<std::uint32_t>(span_at.size());  // id + 1
        span_at.push_back(span_at.back() + spans);
      }
  const std::size_t line_count = span_at.size() - 1;
  auto row_of = [&](std::size_t f, std::int32_t line) {
    return mark[f][static_cast<std::size_t>(std::max<std::int32_t>(line, 0))] - 1;
  };
  std::vector<std::uint32_t> span_ids(span_count);
  {
    std::vector<std::uint32_t> fill(span_at.begin(), span_at.end() - 1);
    for (std::size_t i = 0; i < span_count; ++i)
      span_ids[fill[row_of(span_file[i], span_at_index(i).line_no)]++] =
          static_cast<std::uint32_t>(i);
  }
  std::vector<std::uint32_t> ref_lines(ref_at.back());
  {
    std::vector<std::uint32_t> fill(ref_at.begin(), ref_at.end() - 1);
    for (std::size_t i = 0; i < r.ref_sites.size(); ++i) {
      const RefSite& site = r.ref_sites[i];
      const auto id = static_cast<std::size_t>(site.id);
      if (id >= sym_of.size() || sym_of[id] < 0) continue;
      ref_lines[fill[static_cast<std::size_t>(sym_of[id])]++] = row_of(ref_file[i], site.line_no);
    }
  }
  std::vector<unsigned char> macro(line_count, 0);
  for (const DefSite& site : r.macro_lines) {
    const std::size_t f = file_of_path(site.file);
    const auto i = static_cast<std::size_t>(std::max<Int>(site.line_no, 0));
    if (f < mark.size() && i < mark[f].size() && mark[f][i]) macro[mark[f][i] - 1] = 1;
  }

  // Everything that can fail is done before the first row is written.
  std::vector<struct stat> file_stats(files.size());
  for (std::size_t i = 0; i < files.size(); ++i)
    if (::stat(files[i].c_str(), &file_stats[i]) != 0)
      throw AsmError("cannot examine " + files[i] + " for the debug-info file");

  // A large file goes on to its temporary file piece by piece, as the
  // listing does, instead of being held whole.
  StagedFile file(path);
  RowOut out(file.text());
  out += "version\tmajor=2,minor=0\n";
  out += "info\tcsym=0,file=";
  add_dec(out, static_cast<long long>(files.size()));
  out += ",lib=0,line=";
  add_dec(out, static_cast<long long>(line_count));
  out += ",mod=1,scope=1,seg=";
  add_dec(out, static_cast<long long>(r.segments.size()));
  out += ",span=";
  add_dec(out, static_cast<long long>(span_count));
  out += ",sym=";
  add_dec(out, static_cast<long long>(syms.size()));
  out += ",type=0\n";

  for (std::size_t i = 0; i < files.size(); ++i) {
    const struct stat& st = file_stats[i];
    out += "file\tid=";
    add_dec(out, static_cast<long long>(i));
    out += ",name=";
    add_quoted(out, files[i]);
    out += ",size=";
    add_dec(out, static_cast<long long>(st.st_size));
    out += ",mtime=";
    add_hex(out, static_cast<unsigned long long>(st.st_mtime) & 0xFFFFFFFFu, 8);
    out += ",mod=0\n";
  }

  for (std::size_t f = 0; f < mark.size(); ++f)
    for (std::size_t line = 0; line < mark[f].size(); ++line) {
      if (!mark[f][line]) continue;
      const std::uint32_t id = mark[f][line] - 1;
      out += "line\tid=";
      add_dec(out, id);
      out += ",file=";
      add_dec(out, static_cast<long long>(f));
      out += ",line=";
      add_dec(out, static_cast<long long>(line));
      if (macro[id]) out += ",type=2,count=1";
      if (span_at[id + 1] != span_at[id]) {
        out += ",span=";
        for (std::uint32_t k = span_at[id]; k < span_at[id + 1]; ++k) {
          if (k != span_at[id]) out += '+';
          add_dec(out, span_ids[k]);
        }
      }
      out += '\n';
      if (id % 256 == 0) {  // now and then, so that most rows are only buffered
        out.flush();
        file.spill_if_large();
      }
    }

  out += "mod\tid=0,name=";
  add_quoted(out, files.empty() ? std::string() : files.front());
  out += ",file=0\n";

  // Stored segments lie back to back in the image, in result order.
  Int offset = 0;
  for (std::size_t i = 0; i < r.segments.size(); ++i) {
    const FinishedSegment& seg = r.segments[i];
    const Int size = seg.size();
    out += "seg\tid=";
    add_dec(out, static_cast<long long>(i));
    out += ",name=";
    add_quoted(out, seg.name);
    out += ",start=";
    add_hex(out, static_cast<unsigned long long>(seg.origin), 6);
    out += ",size=";
    add_hex(out, static_cast<unsigned long long>(size), 4);
    const bool zp = !seg.stored && seg.origin >= 0 && seg.origin + size <= 0x100;
    out += zp ? ",addrsize=zeropage" : ",addrsize=absolute";
    if (seg.stored) {
      out += ",type=ro,oname=";
      add_quoted(out, image_path);
      out += ",ooffs=";
      add_dec(out, offset);
      offset += static_cast<Int>(seg.bytes().size());
    } else {
      out += ",type=rw";
    }
    out += '\n';
  }

  for (std::size_t i = 0; i < span_count; ++i) {
    const LineSpan& s = span_at_index(i);
    out += "span\tid=";
    add_dec(out, static_cast<long long>(i));
    out += ",seg=";
    add_dec(out, s.segment);
    out += ",start=";
    add_dec(out, s.offset);
    out += ",size=";
    add_dec(out, s.size);
    out += '\n';
    if (i % 256 == 0) {
      out.flush();
      file.spill_if_large();
    }
  }

  out += "scope\tid=0,name=\"\",mod=0\n";

  for (std::size_t i = 0; i < syms.size(); ++i) {
    const SymRow& s = syms[i];
    const Int value = r.symbols.get(s.id).value_or(0);
    out += "sym\tid=";
    add_dec(out, static_cast<long long>(i));
    out += ",name=";
    add_quoted(out, names.name(s.id));
    const bool zp_value = value >= 0 && value < 0x100;
    out += zp_value ? ",addrsize=zeropage" : ",addrsize=absolute";
    out += ",scope=0,def=";
    add_dec(out, row_of(s.file, s.line));
    for (std::uint32_t k = ref_at[i]; k < ref_at[i + 1]; ++k) {
      out += k == ref_at[i] ? ",ref=" : "+";
      add_dec(out, ref_lines[k]);
    }
    out += ",val=";
    add_hex(out, static_cast<unsigned long long>(value) & 0xFFFFFFFFu, 1);
    const std::optional<std::uint32_t> seg = s.label ? r.label_segment(s.id) : std::nullopt;
    if (seg && *seg < r.segments.size()) {
      out += ",seg=";
      add_dec(out, static_cast<long long>(*seg));
    }
    out += s.label ? ",type=lab\n" : ",type=equ\n";
    if (i % 256 == 0) {
      out.flush();
      file.spill_if_large();
    }
  }
  out.flush();
  file.finish();
}
