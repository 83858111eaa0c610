#include "output/dbg_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/asm_error.h"

namespace {

void add_dec(std::string& out, long long v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, end);
}

// "0x" and at least `width` upper-case hex digits.
void add_hex(std::string& out, unsigned long long v, int width) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, 16);
  out += "0x";
  const auto n = static_cast<int>(end - buf);
  if (n < width) out.append(static_cast<size_t>(width - n), '0');
  for (char* p = buf; p != end; ++p) out += static_cast<char>(*p >= 'a' ? *p - 'a' + 'A' : *p);
}

// A quoted name; the format has no escapes, so a quote cannot appear inside.
void add_quoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) out += c == '"' ? '\'' : c;
  out += '"';
}

// Line rows are keyed by file id and line number.
std::uint64_t line_key(std::size_t file, std::int32_t line) {
  return (static_cast<std::uint64_t>(file) << 32) | static_cast<std::uint32_t>(line);
}

}  // namespace

std::string format_dbg_file(const AssemblyResult& r, const std::string& image_path) {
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

  // Spans in program order; each (file, line) gets one line row with all of
  // its spans (a macro body line or a file included twice has several).
  struct LineRow {
    std::size_t file;
    std::int32_t line;
    bool macro = false;
    std::vector<std::uint32_t> spans;
  };
  std::vector<LineRow> lines;
  std::unordered_map<std::uint64_t, std::size_t> line_index;
  auto line_of = [&](const std::string& path, std::int32_t line_no) {
    const std::size_t f = file_of(path);
    auto [it, fresh] = line_index.try_emplace(line_key(f, line_no), lines.size());
    if (fresh) lines.push_back(LineRow{f, line_no, false, {}});
    return it->second;
  };
  for (std::size_t i = 0; i < r.line_spans.size(); ++i) {
    const LineSpan& s = r.line_spans[i];
    const std::size_t at = line_of(s.file, s.line_no);
    lines[at].spans.push_back(static_cast<std::uint32_t>(i));
  }
  for (const DefSite& site : r.macro_lines) {
    auto it = line_index.find(line_key(file_of(site.file), site.line_no));
    if (it != line_index.end()) lines[it->second].macro = true;
  }

  struct SymRow {
    std::string_view name;
    Int value;
    std::size_t def;
    bool label;
    std::optional<std::size_t> seg;
  };
  std::unordered_map<std::string_view, std::size_t> seg_id;
  for (std::size_t i = 0; i < r.segments.size(); ++i) seg_id.emplace(r.segments[i].name, i);
  std::vector<SymRow> syms;
  const NameTable& names = *r.names;
  r.symbols.for_each_sorted([&](std::string_view name, Int value) {
    const int id = names.find(name);
    const bool label = !r.constants.contains(name);
    const DefSites& sites = label ? r.definitions : r.constant_definitions;
    if (!sites.contains(id)) return;  // no source line to point at
    const DefSite& site = sites.at(id);
    SymRow s{name, value, line_of(site.file, static_cast<std::int32_t>(site.line_no)), label, {}};
    if (label) {
      auto seg = r.label_segments.find(id);
      if (seg != r.label_segments.end()) {
        auto sid = seg_id.find(seg->second);
        if (sid != seg_id.end()) s.seg = sid->second;
      }
    }
    syms.push_back(s);
  });
  // Line rows by file and line, so that a reader sees each file's lines in order.
  std::vector<std::size_t> line_order(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) line_order[i] = i;
  std::sort(line_order.begin(), line_order.end(), [&](std::size_t a, std::size_t b) {
    return std::pair(lines[a].file, lines[a].line) < std::pair(lines[b].file, lines[b].line);
  });
  std::vector<std::size_t> line_id(lines.size());
  for (std::size_t i = 0; i < line_order.size(); ++i) line_id[line_order[i]] = i;

  std::string out;
  out.reserve(64 * (lines.size() + r.line_spans.size() + syms.size()) + 4096);
  out += "version\tmajor=2,minor=0\n";
  out += "info\tcsym=0,file=";
  add_dec(out, static_cast<long long>(files.size()));
  out += ",lib=0,line=";
  add_dec(out, static_cast<long long>(lines.size()));
  out += ",mod=1,scope=1,seg=";
  add_dec(out, static_cast<long long>(r.segments.size()));
  out += ",span=";
  add_dec(out, static_cast<long long>(r.line_spans.size()));
  out += ",sym=";
  add_dec(out, static_cast<long long>(syms.size()));
  out += ",type=0\n";

  for (std::size_t i = 0; i < files.size(); ++i) {
    struct stat st;
    if (::stat(files[i].c_str(), &st) != 0)
      throw AsmError("cannot examine " + files[i] + " for the debug-info file");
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

  for (std::size_t i : line_order) {
    const LineRow& l = lines[i];
    out += "line\tid=";
    add_dec(out, static_cast<long long>(line_id[i]));
    out += ",file=";
    add_dec(out, static_cast<long long>(l.file));
    out += ",line=";
    add_dec(out, l.line);
    if (l.macro) out += ",type=2,count=1";
    if (!l.spans.empty()) {
      out += ",span=";
      for (std::size_t k = 0; k < l.spans.size(); ++k) {
        if (k) out += '+';
        add_dec(out, l.spans[k]);
      }
    }
    out += '\n';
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

  for (std::size_t i = 0; i < r.line_spans.size(); ++i) {
    const LineSpan& s = r.line_spans[i];
    out += "span\tid=";
    add_dec(out, static_cast<long long>(i));
    out += ",seg=";
    add_dec(out, s.segment);
    out += ",start=";
    add_dec(out, s.offset);
    out += ",size=";
    add_dec(out, s.size);
    out += '\n';
  }

  out += "scope\tid=0,name=\"\",mod=0\n";

  for (std::size_t i = 0; i < syms.size(); ++i) {
    const SymRow& s = syms[i];
    out += "sym\tid=";
    add_dec(out, static_cast<long long>(i));
    out += ",name=";
    add_quoted(out, s.name);
    const bool zp_value = s.value >= 0 && s.value < 0x100;
    out += zp_value ? ",addrsize=zeropage" : ",addrsize=absolute";
    out += ",scope=0,def=";
    add_dec(out, static_cast<long long>(line_id[s.def]));
    out += ",val=";
    add_hex(out, static_cast<unsigned long long>(s.value) & 0xFFFFFFFFu, 1);
    if (s.seg) {
      out += ",seg=";
      add_dec(out, static_cast<long long>(*s.seg));
    }
    out += s.label ? ",type=lab\n" : ",type=equ\n";
  }
  return out;
}
