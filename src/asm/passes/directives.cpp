#include "asm/passes/directives.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

#include "asm/passes/pass_context.h"
#include "base/asm_error.h"
#include "asm/text/source_line.h"
#include "asm/text/directive_table.h"
#include "asm/text/string_literal.h"
#include "asm/text/text_scan.h"
#include "base/unicode_text.h"

namespace {

struct KeywordKind {
  std::string_view name;
  DirectiveKind kind;
};

// Every bare keyword; the dotted forms map to the same kinds. DEFINE and EQU
// only arrive here when they are not a well-formed constant definition.
constexpr std::array<KeywordKind, 28> KEYWORD_KINDS{{
    {"segment", DirectiveKind::segment}, {"org", DirectiveKind::org},
    {"byte", DirectiveKind::byte},       {"db", DirectiveKind::byte},
    {"dm", DirectiveKind::byte},         {"word", DirectiveKind::word},
    {"dw", DirectiveKind::word},         {"ascii", DirectiveKind::ascii},
    {"text", DirectiveKind::ascii},      {"res", DirectiveKind::res},
    {"ds", DirectiveKind::res},          {"incbin", DirectiveKind::incbin},
    {"align", DirectiveKind::align},     {"assert", DirectiveKind::assert_},
    {"end", DirectiveKind::end},         {"include", DirectiveKind::ignored},
    {"macro", DirectiveKind::ignored},   {"endmacro", DirectiveKind::ignored},
    {"endm", DirectiveKind::ignored},    {"if", DirectiveKind::ignored},
    {"else", DirectiveKind::ignored},    {"endif", DirectiveKind::ignored},
    {"define", DirectiveKind::unknown},  {"equ", DirectiveKind::unknown},
    {"inesprg", DirectiveKind::ines},    {"ineschr", DirectiveKind::ines},
    {"inesmap", DirectiveKind::ines},    {"inesmir", DirectiveKind::ines},
}};

DirectiveKind kind_of(std::string_view op) {
  if (!is_directive(op)) return DirectiveKind::unknown;
  if (op[0] == '.') op.remove_prefix(1);
  for (const auto& k : KEYWORD_KINDS)
    if (k.name == op) return k.kind;
  return DirectiveKind::unknown;
}

// Surrounding white space, then every leading and trailing double quote.
std::string unquoted(std::string_view arg) {
  std::string_view t = trim_view(arg);
  while (!t.empty() && t.front() == '"') t.remove_prefix(1);
  while (!t.empty() && t.back() == '"') t.remove_suffix(1);
  return std::string(t);
}

std::vector<Int> string_bytes(std::string_view token, std::optional<std::string>& error) {
  try {
    return parse_string(token);
  } catch (const AsmError& e) {
    error = e.message();
    return {};
  }
}

// Floor modulo for a positive divisor.
Int floor_mod(Int a, Int b) {
  Int r = a % b;
  return r < 0 ? r + b : r;
}

// a + b, held at the ends of the range instead of overflowing: every position
// beyond the file's end means the end, and every one before its start the
// start, so the clamp changes nothing.
Int saturating_add(Int a, Int b) {
  Int r;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

// A file position: negative counts from the end; clamped to 0..length.
Int file_position(Int p, Int length) {
  if (p < 0) p = std::max<Int>(0, length + p);
  return std::min(p, length);
}

}  // namespace

DirectiveShape analyse_directive(PassContext& as, std::string_view op, std::string_view rest) {
  DirectiveShape d;
  d.op = op;
  d.kind = kind_of(op);
  std::vector<std::string> args = split_args(rest);
  auto compile = [&](const std::string& text) { return &as.compiled(text); };
  auto need = [&](const char* what) {
    if (args.empty()) d.error = what;
  };

  switch (d.kind) {
    case DirectiveKind::segment:
      if (args.empty()) {
        d.error = "SEGMENT needs a name";
        break;
      }
      d.name = unquoted(args[0]);
      for (size_t i = 1; i < args.size(); ++i) {
        SegmentOption o;
        const std::string& a = args[i];
        size_t eq = a.find('=');
        if (eq == std::string::npos) {
          o.value = compile(a);
        } else {
          o.key_text = to_lower(trim_view(std::string_view(a).substr(0, eq)));
          o.value = compile(trim(std::string_view(a).substr(eq + 1)));
          o.key = o.key_text == "origin" ? SegmentOption::Key::origin
                  : o.key_text == "size" ? SegmentOption::Key::size
                  : o.key_text == "fill" ? SegmentOption::Key::fill
                                         : SegmentOption::Key::unknown;
        }
        d.options.push_back(std::move(o));
      }
      break;
    case DirectiveKind::org:
      if (args.empty()) d.error = "ORG needs address";
      else d.exprs.push_back(compile(args[0]));
      break;
    case DirectiveKind::byte:
      for (const std::string& a : args) {
        DataItem item;
        if (!a.empty() && (a[0] == '\'' || a[0] == '"')) item.bytes = string_bytes(a, item.error);
        else item.expr = compile(a);
        d.items.push_back(std::move(item));
      }
      break;
    case DirectiveKind::word:
      for (const std::string& a : args) d.exprs.push_back(compile(a));
      break;
    case DirectiveKind::ascii:
      for (const std::string& a : args) {
        std::vector<Int> bytes = string_bytes(a, d.error);
        if (d.error) break;
        d.text_bytes.insert(d.text_bytes.end(), bytes.begin(), bytes.end());
      }
      break;
    case DirectiveKind::res:
    case DirectiveKind::align:
      need(d.kind == DirectiveKind::res ? "RES needs count" : "ALIGN needs boundary");
      for (size_t i = 0; i < args.size() && i < 2; ++i) d.exprs.push_back(compile(args[i]));
      break;
    case DirectiveKind::incbin:
      if (args.empty()) {
        d.error = "INCBIN needs filename";
        break;
      }
      d.name = unquoted(args[0]);
      for (size_t i = 1; i < args.size() && i < 3; ++i) d.exprs.push_back(compile(args[i]));
      break;
    case DirectiveKind::assert_: {
      std::string expr = args.empty() ? std::string("0") : args[0];
      d.exprs.push_back(compile(expr));
      d.message = args.size() > 1 ? unquoted(args[1]) : expr;
      break;
    }
    case DirectiveKind::ines:
      if (args.empty()) d.error = ascii_upper(op[0] == '.' ? op.substr(1) : op) + " needs value";
      else d.exprs.push_back(compile(args[0]));
      break;
    case DirectiveKind::end:
    case DirectiveKind::ignored:
      break;
    case DirectiveKind::unknown:
      d.error = "unknown directive: " + std::string(op);
      break;
  }
  return d;
}

void handle_directive(PassContext& ctx, std::string_view op, std::string_view rest,
                      const SourceLine& line, bool emit) {
  DirectiveShape d = analyse_directive(ctx, op, rest);
  handle_directive(ctx, d, line, emit);
}

void handle_directive(PassContext& ctx, DirectiveShape& d, const SourceLine& line, bool emit) {
  // Every expression of the line sees the counter as it was when the line began.
  const Int line_pc = ctx.pc();
  auto value = [&](size_t i, bool required) {
    return evaluate_expr(*d.exprs[i], ctx.symbols, line_pc, required);
  };
  if (d.error) throw AsmError(*d.error);

  switch (d.kind) {
    case DirectiveKind::segment: {
      std::optional<Int> origin, size, fill;
      for (const SegmentOption& o : d.options) {
        std::optional<Int> v = evaluate_expr(*o.value, ctx.symbols, line_pc, false);
        switch (o.key) {
          case SegmentOption::Key::origin: if (v) origin = v; break;
          case SegmentOption::Key::size: if (v) size = v; break;
          case SegmentOption::Key::fill: if (v) fill = v; break;
          case SegmentOption::Key::unknown:
            throw AsmError("unknown SEGMENT option: " + o.key_text);
        }
      }
      ctx.select_segment(d.name, origin, size, fill);
      return;
    }
    case DirectiveKind::org:
      if (auto v = value(0, false)) ctx.set_pc(*v);
      return;
    case DirectiveKind::byte: {
      // Sizing passes only count; the values are still evaluated for their errors.
      std::vector<Int> out;
      Int count = 0;
      for (const DataItem& item : d.items) {
        if (item.error) throw AsmError(*item.error);
        if (item.expr) {
          std::optional<Int> v = evaluate_expr(*item.expr, ctx.symbols, line_pc, emit);
          if (emit) out.push_back(low_bits(v.value_or(0), 8));
          ++count;
        } else {
          if (emit) out.insert(out.end(), item.bytes.begin(), item.bytes.end());
          count += static_cast<Int>(item.bytes.size());
        }
      }
      if (emit) ctx.segment().emit(out);
      else ctx.advance_pc(count);
      return;
    }
    case DirectiveKind::word: {
      std::vector<Int> out;
      if (emit) out.reserve(2 * d.exprs.size());
      for (size_t i = 0; i < d.exprs.size(); ++i) {
        Int v = value(i, emit).value_or(0);
        if (!emit) continue;
        out.push_back(low_bits(v, 8));
        out.push_back(low_bits(v >> 8, 8));
      }
      if (emit) ctx.segment().emit(out);
      else ctx.advance_pc(2 * static_cast<Int>(d.exprs.size()));
      return;
    }
    case DirectiveKind::ascii:
      ctx.emit_or_advance(d.text_bytes, emit);
      return;
    case DirectiveKind::res:
    case DirectiveKind::align: {
      const bool res = d.kind == DirectiveKind::res;
      Int n = value(0, emit).value_or(0);
      std::optional<Int> fill;
      if (d.exprs.size() > 1) fill = value(1, emit);
      if (n < 0) {
        throw AsmError(std::string(res ? "RES count" : "ALIGN boundary") + " must not be negative: " +
                       std::to_string(n));
      }
      Int count = res ? n : floor_mod(-floor_mod(line_pc, std::max<Int>(n, 1)), std::max<Int>(n, 1));
      ctx.reserve_or_advance(count, fill, emit);
      return;
    }
    case DirectiveKind::incbin: {
      auto site = std::find_if(d.sites.begin(), d.sites.end(),
                               [&](const IncbinSite& s) { return line.file == s.source_file; });
      if (site == d.sites.end()) {
        std::string dir = std::filesystem::path(line.file.str()).parent_path().string();
        d.sites.push_back({line.file, ctx.binary_file(ctx.find_include(d.name, dir))});
        site = d.sites.end() - 1;
      }
      const std::vector<std::uint8_t>& bytes = *site->bytes;
      auto length = static_cast<Int>(bytes.size());
      Int offset = d.exprs.empty() ? 0 : value(0, emit).value_or(0);
      std::optional<Int> size;
      if (d.exprs.size() > 1) size = value(1, emit);
      Int start = file_position(offset, length);
      Int end = size ? file_position(saturating_add(offset, *size), length) : length;
      Int count = std::max<Int>(0, end - start);
      if (!emit) {
        ctx.advance_pc(count);
        return;
      }
      std::vector<Int> out(bytes.begin() + start, bytes.begin() + start + count);
      ctx.segment().emit(out);
      return;
    }
    case DirectiveKind::assert_: {
      std::optional<Int> v = value(0, emit);
      if (emit && v && *v == 0) throw AsmError("ASSERT failed: " + d.message);
      return;
    }
    case DirectiveKind::ines:
      value(0, emit);
      return;
    case DirectiveKind::end:
      ctx.end();
      return;
    case DirectiveKind::ignored:
    case DirectiveKind::unknown:
      return;
  }
}
