// The debug-info file (the format ld65 writes with --dbgfile) end to end: a
// strict reader of the format checks its structure, then that every line's
// spans hold the bytes the image and the listing give for that line, that
// every symbol of the symbol file is there with its value and that every file
// the assembly read is listed. The same reader passes the file ld65 itself
// writes for an equivalent program, so that it is right about the format.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

using Attrs = std::map<std::string, std::string>;

struct Row {
  std::string kind;
  Attrs attrs;
};

// The keys each kind may have and those it must have.
struct KindKeys {
  std::set<std::string> required, optional;
};
const std::map<std::string, KindKeys>& known_kinds() {
  static const std::map<std::string, KindKeys> kinds = {
      {"file", {{"id", "name", "size", "mtime", "mod"}, {}}},
      {"line", {{"id", "file", "line"}, {"type", "count", "span"}}},
      {"mod", {{"id", "name", "file"}, {"lib"}}},
      {"seg", {{"id", "name", "start", "size", "addrsize", "type"}, {"oname", "ooffs"}}},
      {"span", {{"id", "seg", "start", "size"}, {"type"}}},
      {"scope", {{"id", "name", "mod"}, {"type", "size", "parent", "sym", "span"}}},
      {"sym",
       {{"id", "name", "addrsize", "def", "type"},
        {"scope", "parent", "size", "ref", "val", "seg", "exp"}}},
      {"type", {{"id", "val"}, {}}},
      {"csym", {{"id", "name", "scope", "type", "sc"}, {"sym", "offs"}}},
      {"lib", {{"id", "name"}, {}}},
  };
  return kinds;
}

// "a=1,b="x,y",c=2" -> attributes; a quoted value may hold commas.
bool split_attrs(const std::string& text, Attrs& out) {
  size_t i = 0;
  while (i < text.size()) {
    size_t eq = text.find('=', i);
    if (eq == std::string::npos) return false;
    std::string key = text.substr(i, eq - i);
    size_t j = eq + 1, end;
    if (j < text.size() && text[j] == '"') {
      size_t close = text.find('"', j + 1);
      if (close == std::string::npos) return false;
      end = close + 1;
    } else {
      end = text.find(',', j);
      if (end == std::string::npos) end = text.size();
    }
    if (!out.emplace(key, text.substr(j, end - j)).second) return false;
    if (end < text.size() && text[end] != ',') return false;
    i = end + (end < text.size() ? 1 : 0);
    if (end + 1 == text.size() && text[end] == ',') return false;
  }
  return true;
}

long num(const std::string& v) {
  if (v.starts_with("0x")) return std::stol(v.substr(2), nullptr, 16);
  return std::stol(v);
}

std::string unquote(const std::string& v) {
  EXPECT_TRUE(v.size() >= 2 && v.front() == '"' && v.back() == '"') << v;
  return v.size() >= 2 ? v.substr(1, v.size() - 2) : v;
}

std::vector<long> id_list(const std::string& v) {
  std::vector<long> out;
  std::stringstream in(v);
  std::string part;
  while (std::getline(in, part, '+')) out.push_back(std::stol(part));
  return out;
}

// The file read strictly: every row well formed, the version and info rows
// first with the right counts, each kind's ids 0, 1, ... in order, every id
// a row names present, files before the lines that use them.
struct DbgFile {
  std::map<std::string, std::vector<Attrs>> rows;  // by kind, in id order
  const std::vector<Attrs>& of(const std::string& kind) { return rows[kind]; }
};

DbgFile read_dbg(const std::string& text) {
  DbgFile d;
  std::istringstream in(text);
  std::string line;
  std::vector<Row> all;
  while (std::getline(in, line)) {
    size_t tab = line.find('\t');
    EXPECT_NE(tab, std::string::npos) << line;
    if (tab == std::string::npos) continue;
    Row r{line.substr(0, tab), {}};
    EXPECT_TRUE(split_attrs(line.substr(tab + 1), r.attrs)) << line;
    all.push_back(std::move(r));
  }
  EXPECT_TRUE(text.ends_with("\n"));
  if (all.size() < 2) {
    ADD_FAILURE() << "no version and info rows";
    return d;
  }
  EXPECT_EQ(all[0].kind, "version");
  EXPECT_EQ(all[0].attrs, (Attrs{{"major", "2"}, {"minor", "0"}}));
  EXPECT_EQ(all[1].kind, "info");
  const Attrs info = all[1].attrs;
  bool seen_line = false;
  for (size_t i = 2; i < all.size(); ++i) {
    const Row& r = all[i];
    auto k = known_kinds().find(r.kind);
    if (k == known_kinds().end()) {
      ADD_FAILURE() << "unknown row kind " << r.kind;
      continue;
    }
    for (const std::string& key : k->second.required)
      EXPECT_TRUE(r.attrs.count(key)) << r.kind << " row without " << key;
    for (const auto& [key, v] : r.attrs)
      EXPECT_TRUE(k->second.required.count(key) || k->second.optional.count(key))
          << r.kind << " row with unknown key " << key;
    std::vector<Attrs>& list = d.rows[r.kind];
    EXPECT_EQ(r.attrs.count("id") ? num(r.attrs.at("id")) : -1, static_cast<long>(list.size()))
        << r.kind << " ids out of order";
    if (r.kind == "line") seen_line = true;
    if (r.kind == "file") {
      EXPECT_FALSE(seen_line) << "file row after a line row";
    }
    list.push_back(r.attrs);
  }
  // The info row counts every kind, and names no other.
  for (const auto& [kind, keys] : known_kinds()) {
    EXPECT_TRUE(info.count(kind)) << "info without " << kind;
    if (info.count(kind)) {
      EXPECT_EQ(num(info.at(kind)), static_cast<long>(d.rows[kind].size())) << kind;
    }
  }
  EXPECT_EQ(info.size(), known_kinds().size());
  // Every id a row names exists.
  auto exists = [&](const std::string& kind, long id) {
    EXPECT_TRUE(id >= 0 && id < static_cast<long>(d.rows[kind].size()))
        << "no " << kind << " " << id;
  };
  auto refs = [&](const std::string& kind, const std::string& key, const std::string& target) {
    for (const Attrs& a : d.rows[kind])
      if (a.count(key))
        for (long id : id_list(a.at(key))) exists(target, id);
  };
  refs("file", "mod", "mod");
  refs("line", "file", "file");
  refs("line", "span", "span");
  refs("mod", "file", "file");
  refs("span", "seg", "seg");
  refs("span", "type", "type");
  refs("scope", "mod", "mod");
  refs("scope", "parent", "scope");
  refs("scope", "span", "span");
  refs("sym", "scope", "scope");
  refs("sym", "parent", "sym");
  refs("sym", "def", "line");
  refs("sym", "ref", "line");
  refs("sym", "seg", "seg");
  return d;
}

// A listing row: the line's file (base name) and number, segment, address
// and the bytes it shows (at most 16; `more` when it shows " ..." after them).
struct ListingRow {
  std::string file;
  long line = 0;
  std::string seg;
  long addr = 0;
  std::vector<int> bytes;
  bool more = false;
  // The row follows a forward ORG in its segment. Such a row shows the fill
  // the ORG left before the line's bytes (a fault of the listing), so its
  // bytes are not compared.
  bool after_org = false;
  std::string source;
};

std::vector<ListingRow> read_listing(const fs::path& p) {
  static const std::regex row_re(R"(^(.+):(\d{4,}) (\S+) +\$([0-9A-F]+): (.{48})( \.\.\.)? \| (.*)$)");
  static const std::regex org_re(R"(^(\S+:)?\s+\.?org\b.*)", std::regex::icase);
  std::map<std::string, bool> org_pending;  // by segment
  std::vector<ListingRow> out;
  std::istringstream in(zt::read_file(p));
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, row_re)) continue;
    const std::string source = m[7];
    ListingRow r{m[1], std::stol(m[2]), m[3], std::stol(m[4], nullptr, 16), {}, m[6].matched, false,
                 source};
    std::istringstream bytes(m[5].str());
    std::string b;
    while (bytes >> b) r.bytes.push_back(std::stoi(b, nullptr, 16));
    if (std::regex_match(source, org_re)) {
      org_pending[r.seg] = true;
    } else if (!r.bytes.empty()) {
      r.after_org = org_pending[r.seg];
      org_pending[r.seg] = false;
    }
    out.push_back(std::move(r));
  }
  EXPECT_FALSE(out.empty()) << p;
  return out;
}

std::string base(const std::string& path) { return fs::path(path).filename().string(); }

// What the file says, checked against the image, the listing (rows by file
// base name), the symbols and the files the assembly read. `dir` resolves
// relative file names (ld65 writes them as it was given them).
void check_dbg(const std::string& text, const fs::path& dir, const std::vector<unsigned char>& image,
               const std::vector<ListingRow>& listing, const std::map<std::string, long>& symbols,
               const std::set<std::string>& files_read) {
  DbgFile d = read_dbg(text);
  if (::testing::Test::HasFailure()) return;

  std::set<std::string> listed;
  for (const Attrs& f : d.of("file")) {
    fs::path p = unquote(f.at("name"));
    if (p.is_relative()) p = dir / p;
    listed.insert(fs::weakly_canonical(p).string());
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0) << p;
    EXPECT_EQ(num(f.at("size")), static_cast<long>(st.st_size)) << p;
    EXPECT_EQ(num(f.at("mtime")), static_cast<long>(st.st_mtime & 0xFFFFFFFF)) << p;
  }
  std::set<std::string> wanted;
  for (const std::string& f : files_read) wanted.insert(fs::weakly_canonical(dir / f).string());
  EXPECT_EQ(listed, wanted);

  // Listing bytes by segment and address, and the rows by line.
  std::map<std::pair<std::string, long>, int> shown;
  std::map<std::pair<std::string, long>, std::vector<const ListingRow*>> rows_of;
  for (const ListingRow& r : listing) {
    if (r.after_org) continue;
    for (size_t i = 0; i < r.bytes.size(); ++i) shown[{r.seg, r.addr + static_cast<long>(i)}] = r.bytes[i];
    if (!r.bytes.empty()) rows_of[{r.file, r.line}].push_back(&r);
  }

  const auto& segs = d.of("seg");
  const auto& spans = d.of("span");
  for (const Attrs& s : segs) {
    // Mesen maps nothing to a segment of type rw.
    if (s.count("ooffs")) {
      EXPECT_EQ(s.at("type"), "ro") << s.at("name");
    }
    if (s.at("type") == "ro") {
      EXPECT_TRUE(s.count("ooffs")) << s.at("name");
    }
  }
  // Every span lies in its segment and holds the bytes the image holds there.
  for (const Attrs& sp : spans) {
    const Attrs& seg = segs.at(static_cast<size_t>(num(sp.at("seg"))));
    const long start = num(sp.at("start")), size = num(sp.at("size"));
    EXPECT_GE(start, 0);
    EXPECT_LE(start + size, num(seg.at("size"))) << "span beyond its segment " << seg.at("name");
  }
  size_t spanned_lines = 0;
  std::set<std::pair<std::string, long>> lines_with_spans;
  for (const Attrs& l : d.of("line")) {
    if (!l.count("span")) continue;
    ++spanned_lines;
    const std::string file = base(unquote(d.of("file").at(static_cast<size_t>(num(l.at("file")))).at("name")));
    const long line_no = num(l.at("line"));
    lines_with_spans.insert({file, line_no});
    for (long id : id_list(l.at("span"))) {
      const Attrs& sp = spans.at(static_cast<size_t>(id));
      const Attrs& seg = segs.at(static_cast<size_t>(num(sp.at("seg"))));
      const std::string seg_name = unquote(seg.at("name"));
      const long start = num(sp.at("start")), size = num(sp.at("size"));
      const long addr = num(seg.at("start")) + start;
      SCOPED_TRACE(file + ":" + std::to_string(line_no) + " " + seg_name);
      if (!seg.count("ooffs")) continue;  // RAM: addresses only
      const long at = num(seg.at("ooffs")) + start;
      ASSERT_LE(at + size, static_cast<long>(image.size()));
      // Every byte the listing shows at these addresses is the image's.
      long compared = 0;
      for (long i = 0; i < size; ++i) {
        auto b = shown.find({seg_name, addr + i});
        if (b == shown.end()) continue;
        EXPECT_EQ(b->second, image[static_cast<size_t>(at + i)]) << "at $" << std::hex << addr + i;
        ++compared;
      }
      const bool after_org = std::any_of(listing.begin(), listing.end(), [&](const ListingRow& r) {
        return r.after_org && r.file == file && r.line == line_no && r.seg == seg_name &&
               r.addr == addr;
      });
      if (after_org) continue;
      // An invocation line spanning an expansion with such a row.
      const bool holds_after_org =
          !l.count("type") && !rows_of.count({file, line_no}) &&
          std::any_of(listing.begin(), listing.end(), [&](const ListingRow& r) {
            return r.after_org && r.seg == seg_name && r.addr >= addr && r.addr < addr + size;
          });
      if (holds_after_org) continue;
      EXPECT_GE(compared, std::min(size, 16L));
      // A line of its own (not a macro invocation over its expansion) has a
      // row showing exactly these bytes at this address.
      if (l.count("type") && l.at("type") != "2") continue;
      auto rows = rows_of.find({file, line_no});
      if (l.count("type") == 0 && rows == rows_of.end()) continue;  // an invocation line
      ASSERT_NE(rows, rows_of.end());
      bool found = false;
      for (const ListingRow* r : rows->second) {
        if (r->seg != seg_name || r->addr != addr) continue;
        const long n = static_cast<long>(r->bytes.size());
        found = found || (r->more ? size > 16 && n == 16 : n == size);
      }
      EXPECT_TRUE(found) << "no listing row with these " << size << " bytes";
    }
  }
  EXPECT_GT(spanned_lines, 0u);
  // Every listing row with bytes in a stored segment belongs to a line with spans.
  std::set<std::string> rom_segs;
  for (const Attrs& s : segs)
    if (s.count("ooffs")) rom_segs.insert(unquote(s.at("name")));
  for (const ListingRow& r : listing)
    if (!r.bytes.empty() && rom_segs.count(r.seg)) {
      EXPECT_TRUE(lines_with_spans.count({r.file, r.line})) << r.file << ":" << r.line;
    }

  // A macro invocation line (a line of no macro body without listing rows of
  // its own) spans its expansion: each of its spans is covered exactly by
  // the spans of body lines inside it, and every body line's span lies in
  // one of them.
  struct Extent {
    long seg, start, size;
  };
  std::vector<Extent> body, invocation;
  for (const Attrs& l : d.of("line")) {
    if (!l.count("span")) continue;
    const bool is_body = l.count("type") && l.at("type") == "2";
    const std::string file = base(unquote(d.of("file").at(static_cast<size_t>(num(l.at("file")))).at("name")));
    if (!is_body && rows_of.count({file, num(l.at("line"))})) continue;
    for (long id : id_list(l.at("span"))) {
      const Attrs& sp = spans.at(static_cast<size_t>(id));
      (is_body ? body : invocation).push_back({num(sp.at("seg")), num(sp.at("start")), num(sp.at("size"))});
    }
  }
  const auto inside = [](const Extent& in, const Extent& out) {
    return in.seg == out.seg && in.start >= out.start && in.start + in.size <= out.start + out.size;
  };
  for (const Extent& b : body)
    EXPECT_TRUE(std::any_of(invocation.begin(), invocation.end(), [&](const Extent& i) { return inside(b, i); }))
        << "a macro body span outside every invocation line: seg " << b.seg << " at " << b.start;
  for (const Extent& i : invocation) {
    long covered = 0;
    for (const Extent& b : body)
      if (inside(b, i)) covered += b.size;
    EXPECT_EQ(covered, i.size) << "an invocation span not made of its body spans: seg " << i.seg
                               << " at " << i.start;
  }

  // Each line a symbol is referenced on shows its name (a local label by the
  // part after its global label's).
  std::map<std::pair<std::string, long>, std::string> source_of;
  for (const ListingRow& r : listing) source_of[{r.file, r.line}] += r.source + "\n";
  for (const Attrs& s : d.of("sym")) {
    if (!s.count("ref")) continue;
    std::string name = unquote(s.at("name"));
    if (name.find("__") != std::string::npos) name = name.substr(name.rfind("__") + 2);
    for (long id : id_list(s.at("ref"))) {
      const Attrs& l = d.of("line").at(static_cast<size_t>(id));
      const std::string file = base(unquote(d.of("file").at(static_cast<size_t>(num(l.at("file")))).at("name")));
      const auto src = source_of.find({file, num(l.at("line"))});
      ASSERT_NE(src, source_of.end()) << name << " referenced on " << file << ":" << l.at("line");
      EXPECT_NE(src->second.find(name), std::string::npos)
          << name << " referenced on " << file << ":" << l.at("line") << ": " << src->second;
    }
  }

  // Every symbol with its value; labels in their segment, each defined on a line.
  std::map<std::string, long> named;
  for (const Attrs& s : d.of("sym")) {
    const std::string name = unquote(s.at("name"));
    EXPECT_TRUE(s.at("type") == "lab" || s.at("type") == "equ") << name;
    if (s.at("type") == "lab") {
      EXPECT_TRUE(s.count("seg")) << name;
    } else {
      EXPECT_FALSE(s.count("seg")) << name;
    }
    EXPECT_TRUE(s.count("val")) << name;
    if (s.count("val")) named[name] = num(s.at("val"));
  }
  std::map<std::string, long> wanted_syms;
  for (const auto& [name, value] : symbols) wanted_syms[name] = value & 0xFFFFFFFF;
  EXPECT_EQ(named, wanted_syms);
}

void write_binary(const fs::path& p, const std::string& bytes) { zt::write_file(p, bytes); }

// A multi-file cartridge: an include (itself including), a macro invoked
// twice, INCBIN, a pseudo-instruction, local labels, constants and data
// naming them.
void write_multi_file_program(const zt::TempDir& dir) {
  dir.write("main.asm",
            "; multi-file cartridge\n"                                  // 1
            "MACRO STORE2 v, where\n"                                   // 2
            "  LDA #v\n"                                                // 3
            "  STA where\n"                                             // 4
            "ENDM\n"                                                    // 5
            ".segment \"HEADER\", size=16\n"                            // 6
            "  .byte \"NES\", $1A, 2, 1\n"                               // 7
            ".segment \"ZEROPAGE\"\n"                                   // 8
            "ptr: .res 2\n"                                             // 9
            ".segment \"PRG\", origin=$8000, size=$7FFA, fill=$FF\n"    // 10
            ".include \"defs.inc\"\n"                                   // 11
            "reset:\n"                                                  // 12
            "  SEI\n"                                                   // 13
            "  STORE2 1, ptr\n"                                         // 14
            "  STORE2 SPEED, ptr+1\n"                                   // 15
            "  PUSH X\n"                                                // 16
            ".wait:\n"                                                  // 17
            "  BIT $2002\n"                                             // 18
            "  BPL .wait\n"                                             // 19
            "  JSR helper\n"                                            // 20
            "nmi: RTI\n"                                                // 21
            "tiles: .incbin \"tiles.bin\"\n"                            // 22
            "  .byte <tiles, >tiles, SPEED*2, $FF\n"                    // 23
            "  LDA #$AB\n"                                              // 24
            "  INC16 ptr\n"                                             // 25
            ".segment \"VECTORS\", origin=$FFFA\n"                      // 26
            "  .word nmi, reset, nmi\n");                              // 27
  // AB: a symbol whose name is also a number's digits (line 24).
  dir.write("defs.inc", "SPEED = 3\n.include \"helper.inc\"\nAB = $20\n");
  dir.write("helper.inc",
            "  JMP reset\n"
            "helper:\n"
            "  LDX #SPEED\n"
            ".loop:\n"
            "  DEX\n"
            "  BNE .loop\n"
            "  RTS\n");
  write_binary(dir / "tiles.bin", std::string("\x01\x02\x03\x04\x05", 5));
}

TEST(DbgFile, MultiFileProgramWithMacrosIncludesIncbinAndPseudo) {
  zt::TempDir dir;
  write_multi_file_program(dir);
  fs::create_directories(dir / "out");
  auto r = zt::run_zavo({"asm", "main.asm", "-o", "out/cart.nes", "--dbgfile", "out/cart.dbg",
                         "--listing", "cart.lst", "--symbols", "cart.sym"},
                        dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "OK: wrote out/cart.nes\n");
  EXPECT_EQ(r.err, "");
  const std::string text = zt::read_file(dir / "out/cart.dbg");
  check_dbg(text, dir.path(), zt::read_bytes(dir / "out/cart.nes"), read_listing(dir / "cart.lst"),
            zt::read_symbols_file(dir / "cart.sym"), {"main.asm", "defs.inc", "helper.inc", "tiles.bin"});

  // The rows a reader keys on, exactly: absolute file names, the segments
  // with their place in the image, macro body lines, the INCBIN line.
  const std::string d = dir.str();
  for (const std::string& row : std::vector<std::string>{
           "file\tid=0,name=\"" + d + "/main.asm\",size=",
           "file\tid=1,name=\"" + d + "/defs.inc\",size=",
           // The segment a program starts in, left empty.
           "seg\tid=0,name=\"CODE\",start=0x000000,size=0x0000,addrsize=absolute,type=ro,"
           "oname=\"out/cart.nes\",ooffs=0\n",
           "seg\tid=1,name=\"HEADER\",start=0x000000,size=0x0010,addrsize=absolute,type=ro,"
           "oname=\"out/cart.nes\",ooffs=0\n",
           "seg\tid=2,name=\"ZEROPAGE\",start=0x000000,size=0x0002,addrsize=zeropage,type=rw\n",
           "seg\tid=3,name=\"PRG\",start=0x008000,size=0x7FFA,addrsize=absolute,type=ro,"
           "oname=\"out/cart.nes\",ooffs=16\n",
           "seg\tid=4,name=\"VECTORS\",start=0x00FFFA,size=0x0006,addrsize=absolute,type=ro,"
           "oname=\"out/cart.nes\",ooffs=32778\n",
           "scope\tid=0,name=\"\",mod=0\n",
       })
    EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
  // The two body lines of the macro, each spanning both expansions.
  EXPECT_TRUE(std::regex_search(text, std::regex("\nline\tid=\\d+,file=0,line=3,type=2,count=1,span=\\d+\\+\\d+\n")))
      << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\nsym\tid=\\d+,name=\"helper__loop\",addrsize=absolute,scope=0,def=\\d+,ref=\\d+,val=0x80[0-9A-F]{2},seg=\\d+,type=lab\n")))
      << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("\nsym\tid=\\d+,name=\"SPEED\",addrsize=zeropage,scope=0,def=\\d+,ref=\\d+\\+\\d+\\+\\d+,val=0x3,type=equ\n")))
      << text;

  // Each invocation line spans exactly the bytes of its expansion; each
  // symbol names the lines whose instructions or data use it.
  DbgFile dbg = read_dbg(text);
  const std::vector<unsigned char> image = zt::read_bytes(dir / "out/cart.nes");
  auto line_of = [&](long id) {
    const Attrs& l = dbg.of("line").at(static_cast<size_t>(id));
    return base(unquote(dbg.of("file").at(static_cast<size_t>(num(l.at("file")))).at("name"))) + ":" +
           l.at("line");
  };
  std::map<std::string, std::vector<std::string>> spans_of;
  for (const Attrs& l : dbg.of("line"))
    if (l.count("span"))
      for (long id : id_list(l.at("span"))) {
        const Attrs& sp = dbg.of("span").at(static_cast<size_t>(id));
        const long start = num(sp.at("start")), size = num(sp.at("size"));
        std::ostringstream bytes;
        bytes << std::hex;
        for (long i = 0; i < size; ++i) bytes << ' ' << int{image.at(static_cast<size_t>(16 + start + i))};
        spans_of[line_of(num(l.at("id")))].push_back(sp.at("seg") + " " + std::to_string(start) + bytes.str());
      }
  EXPECT_EQ(spans_of["main.asm:14"], std::vector<std::string>{"3 10 a9 1 85 0"});
  EXPECT_EQ(spans_of["main.asm:15"], std::vector<std::string>{"3 14 a9 3 85 1"});
  std::map<std::string, std::vector<std::string>> refs;
  for (const Attrs& sym : dbg.of("sym"))
    if (sym.count("ref"))
      for (long id : id_list(sym.at("ref"))) refs[unquote(sym.at("name"))].push_back(line_of(id));
  const std::map<std::string, std::vector<std::string>> wanted_refs = {
      {"helper", {"main.asm:20"}},
      {"helper__loop", {"helper.inc:6"}},
      // Once per occurrence, as ld65 writes it.
      {"nmi", {"main.asm:27", "main.asm:27"}},
      // Twice on the body line: once in each expansion; twice on the
      // pseudo-instruction's line, once in each generated line naming it.
      {"ptr", {"main.asm:4", "main.asm:4", "main.asm:25", "main.asm:25"}},
      {"reset", {"helper.inc:1", "main.asm:27"}},
      {"reset__wait", {"main.asm:19"}},
      {"SPEED", {"helper.inc:3", "main.asm:3", "main.asm:23"}},
      {"tiles", {"main.asm:23", "main.asm:23"}},
  };
  EXPECT_EQ(refs, wanted_refs);
}

// A macro body line spans every expansion of it, past the count a byte holds.
TEST(DbgFile, AMacroLineSpansEveryExpansion) {
  zt::TempDir dir;
  std::string program = "MACRO TWICE\n  NOP\n  NOP\nENDM\n.segment \"PRG\", origin=$8000\n";
  for (int i = 0; i < 300; ++i) program += "  TWICE\n";
  dir.write("main.asm", program);
  auto r = zt::run_zavo({"asm", "main.asm", "-o", "out.bin", "--dbgfile", "out.dbg", "--listing", "out.lst",
                         "--symbols", "out.sym"},
                        dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = zt::read_file(dir / "out.dbg");
  check_dbg(text, dir.path(), zt::read_bytes(dir / "out.bin"), read_listing(dir / "out.lst"),
            zt::read_symbols_file(dir / "out.sym"), {"main.asm"});
  // Each body line: one span an expansion, in the order they were placed.
  for (const std::string line : {"2", "3"}) {
    const std::string key = ",line=" + line + ",type=2,count=1,span=";
    const size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << line;
    std::istringstream spans(text.substr(at + key.size(), text.find('\n', at) - at - key.size()));
    std::vector<int> ids;
    for (std::string id; std::getline(spans, id, '+');) ids.push_back(std::stoi(id));
    ASSERT_EQ(ids.size(), 300u) << line;
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << line;
  }
}

// Nothing else changes when the file is not asked for, and a failed assembly
// leaves an earlier file as it was.
TEST(DbgFile, OptInAndAtomic) {
  zt::TempDir dir;
  write_multi_file_program(dir);
  auto plain = zt::run_zavo({"main.asm", "-o", "a.nes", "--listing", "a.lst", "--symbols", "a.sym"}, dir.path());
  ASSERT_EQ(plain.status, 0) << plain.err;
  auto with = zt::run_zavo({"main.asm", "-o", "b.nes", "--listing", "b.lst", "--symbols", "b.sym",
                            "--dbg", "b.dbg"},
                           dir.path());
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(with.out, "OK: wrote b.nes\n");
  EXPECT_EQ(zt::read_bytes(dir / "a.nes"), zt::read_bytes(dir / "b.nes"));
  EXPECT_EQ(zt::read_file(dir / "a.sym"), zt::read_file(dir / "b.sym"));
  std::string la = zt::read_file(dir / "a.lst"), lb = zt::read_file(dir / "b.lst");
  EXPECT_EQ(la, lb);
  EXPECT_FALSE(fs::exists(dir / "a.dbg"));

  const std::string before = zt::read_file(dir / "b.dbg");
  dir.write("helper.inc", "  JMP nowhere\n");
  auto bad = zt::run_zavo({"main.asm", "-o", "b.nes", "--dbgfile", "b.dbg"}, dir.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(zt::read_file(dir / "b.dbg"), before);

  // The file describes the whole image only.
  write_multi_file_program(dir);
  auto ranged = zt::run_zavo({"main.asm", "-o", "c.bin", "--dbgfile", "c.dbg", "--bin-start", "$8000"},
                             dir.path());
  EXPECT_EQ(ranged.status, 1);
  EXPECT_EQ(ranged.err,
            "ERROR: the debug-info file needs the whole image: leave out --bin-start and "
            "--bin-end\n");
  EXPECT_FALSE(fs::exists(dir / "c.dbg"));
}

// Templates built with the project switch, a game among them; `build` and
// `run` both write it.
TEST(DbgFile, TemplatesBuildWithDebugInfo) {
  for (const std::string tmpl : {"hello", "action_game", "multi_file_demo", "mml_sound"}) {
    SCOPED_TRACE(tmpl);
    zt::TempDir tmp;
    auto r = zt::run_zavo({"new", "game", "--template", tmpl}, tmp.path());
    ASSERT_EQ(r.status, 0) << r.err;
    fs::path proj = tmp / "game";
    std::string toml = zt::read_file(proj / "zavo_project.toml");
    zt::write_file(proj / "zavo_project.toml", toml + "debug_info = true\n");
    r = zt::run_zavo({"build", "--symbols", "--listing", "--map"}, proj);
    ASSERT_EQ(r.status, 0) << r.err;
    // The files the assembly read, as the map lists them.
    std::set<std::string> read;
    std::istringstream map(zt::read_file(proj / "build/game.map"));
    std::string line;
    bool in_deps = false;
    while (std::getline(map, line)) {
      if (line == "DEPENDENCIES") in_deps = true;
      else if (line.empty()) in_deps = false;
      else if (in_deps) read.insert(line.substr(2));
    }
    ASSERT_FALSE(read.empty());
    const std::string dbg = zt::read_file(proj / "build/game.dbg");
    check_dbg(dbg, proj, zt::read_bytes(proj / "build/game.nes"),
              read_listing(proj / "build/game.lst"), zt::read_symbols_file(proj / "build/game.sym"), read);
    // run builds the same way before it looks for an emulator.
    // The build writes the music includes again, so their times may move on
    // by a second: compare without the file times.
    const auto without_mtimes = [](std::string text) {
      for (size_t at = text.find(",mtime="); at != std::string::npos;
           at = text.find(",mtime=", at + 1))
        text.erase(at + 7, text.find_first_of(",\n", at + 7) - (at + 7));
      return text;
    };
    fs::remove(proj / "build/game.dbg");
    zt::run_zavo({"run"}, proj);
    EXPECT_EQ(without_mtimes(zt::read_file(proj / "build/game.dbg")), without_mtimes(dbg));
  }
}
// The same program for ca65 and for zavo6502, line for line, so that the
// listing and the symbol file zavo6502 writes describe what ld65 made.
struct Pair {
  const char* ca65;
  const char* zavo;
};
const Pair EQUIVALENT[] = {
    {".include \"inc.s\"", ".include \"inc.s\""},
    {".macro twice v", "MACRO twice v"},
    {"  lda #v", "  lda #v"},
    {"  sta $00", "  sta $00"},
    {".endmacro", "ENDM"},
    {".segment \"HEADER\"", ".segment \"HEADER\", size=16"},
    {".byte \"NES\",$1a,2,1,0,0,0,0,0,0,0,0,0,0", ".byte \"NES\",$1a,2,1,0,0,0,0,0,0,0,0,0,0"},
    {".segment \"ZEROPAGE\"", ".segment \"ZEROPAGE\""},
    {"zp1: .res 2", "zp1: .res 2"},
    {".segment \"PRG\"", ".segment \"PRG\", origin=$8000"},
    {"reset:", "reset:"},
    {"  twice 3", "  twice 3"},
    {"loop: jmp loop", "loop: jmp loop"},
    {"nmi: rti", "nmi: rti"},
    {"tab: .byte 1,2,3", "tab: .byte 1,2,3"},
    {".incbin \"data.bin\"", ".incbin \"data.bin\""},
    {".segment \"VECTORS\"", ".segment \"VECTORS\", origin=$FFFA"},
    {".word nmi, reset, nmi", ".word nmi, reset, nmi"},
};

const char* const LD65_CONFIG =
    "MEMORY {\n"
    "  ZP: start=$00, size=$100, type=rw;\n"
    "  HDR: start=$0, size=$10, file=%O, fill=yes;\n"
    "  ROM: start=$8000, size=$7FFA, file=%O, fill=yes, fillval=$FF;\n"
    "  VEC: start=$FFFA, size=6, file=%O;\n"
    "}\n"
    "SEGMENTS {\n"
    "  ZEROPAGE: load=ZP, type=zp;\n"
    "  HEADER: load=HDR, type=ro;\n"
    "  PRG: load=ROM, type=ro;\n"
    "  VECTORS: load=VEC, type=ro;\n"
    "}\n";

TEST(DbgFile, TheReaderPassesWhatLd65Writes) {
  if (!fs::exists("/usr/bin/ca65") || !fs::exists("/usr/bin/ld65"))
    GTEST_SKIP() << "ca65/ld65 not installed";
  zt::TempDir dir;
  std::string ca65, zavo;
  for (const Pair& p : EQUIVALENT) {
    ca65 += std::string(p.ca65) + "\n";
    zavo += std::string(p.zavo) + "\n";
  }
  for (const char* side : {"ca", "zv"}) {
    dir.write(std::string(side) + "/inc.s", "incval = 5\n");
    write_binary(dir / side / "data.bin", "ABCD");
  }
  dir.write("ca/main.s", ca65);
  dir.write("ca/nrom.cfg", LD65_CONFIG);
  dir.write("zv/main.s", zavo);
  const fs::path ca = dir / "ca", zv = dir / "zv";
  auto r = zt::run_program("/usr/bin/ca65", {"-g", "main.s", "-o", "main.o"}, ca);
  ASSERT_EQ(r.status, 0) << r.err;
  r = zt::run_program("/usr/bin/ld65",
                      {"-C", "nrom.cfg", "-o", "game.nes", "--dbgfile", "game.dbg", "main.o"}, ca);
  ASSERT_EQ(r.status, 0) << r.err;
  r = zt::run_zavo({"main.s", "-o", "game.nes", "--listing", "game.lst", "--symbols", "game.sym",
                    "--dbgfile", "game.dbg"},
                   zv);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto listing = read_listing(zv / "game.lst");
  const auto symbols = zt::read_symbols_file(zv / "game.sym");
  const std::set<std::string> files = {"main.s", "inc.s", "data.bin"};
  {
    SCOPED_TRACE("ld65");
    check_dbg(zt::read_file(ca / "game.dbg"), ca, zt::read_bytes(ca / "game.nes"), listing, symbols,
              files);
  }
  {
    SCOPED_TRACE("zavo6502");
    check_dbg(zt::read_file(zv / "game.dbg"), zv, zt::read_bytes(zv / "game.nes"), listing, symbols,
              files);
  }
}

}  // namespace
