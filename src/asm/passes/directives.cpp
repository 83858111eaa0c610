/*
 * Analyses assembler directives into compact records and runs those records in each pass.
 * analyse_directive maps the keyword to a kind, splits the arguments and appends expressions, data
 * items and decoded bytes to the arrays of a DirectiveStore; the number it returns selects a
 * DirectiveShape that points into them. handle_directive reads that shape, evaluates it against
 * the current symbols and, for data, either emits bytes or only advances the program counter.
 * Argument errors found in analysis are stored and thrown when the directive is handled. Both
 * steps must be given the same store, since the indexes mean nothing in another.
 */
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

// One row pairs an undotted lower-case keyword with its kind. Several keywords may share a kind,
// as byte, db and dm do.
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

// One leading dot is dropped, so ".byte" and "byte" reach the same row. A word without a row
// becomes `unknown`, for which the analysis records an error.
DirectiveKind kind_of(std::string_view op) {
  if (!is_directive(op)) return DirectiveKind::unknown;
  if (op[0] == '.') op.remove_prefix(1);
  for (const auto& k : KEYWORD_KINDS)
    if (k.name == op) return k.kind;
  return DirectiveKind::unknown;
}

// Surrounding white space, then every leading and trailing double quote.
std::string unquoted(std::string_view arg) {
  // Trimming comes before the quotes are removed, so blanks inside them survive: a quoted " a "
  // keeps both of its spaces.
  std::string_view t = trim_view(arg);
  while (!t.empty() && t.front() == '"') t.remove_prefix(1);
  while (!t.empty() && t.back() == '"') t.remove_suffix(1);
  return std::string(t);
}

// Turns a throwing parse into a stored message. On an AsmError the result is empty and `error` is
// set; on success `error` is left as it was.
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
  // The remainder takes the sign of the dividend in C++: -5 % 16 is -5, and adding 16 gives 11.
  Int r = a % b;
  return r < 0 ? r + b : r;
}

// a + b, held at the ends of the range instead of overflowing: every position
// beyond the file's end means the end, and every one before its start the
// start, so the clamp changes nothing.
Int saturating_add(Int a, Int b) {
  Int r;
  // A sum overflows only when both operands have the same sign, so the sign of b alone tells which
  // end was passed.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
  return r;
}

// A file position: negative counts from the end; clamped to 0..length.
Int file_position(Int p, Int length) {
  // With a length of 10, -3 becomes 7, -20 becomes 0 and 15 becomes 10.
  if (p < 0) p = std::max<Int>(0, length + p);
  return std::min(p, length);
}

}  // namespace

namespace {

// A data item's value; nullopt for an undefined name unless required. An
// item read in place that has no value at hand gives its expression's.
std::optional<Int> item_value(PassContext& ctx, const DirectiveStore& store, const DataItem& item,
                              Int line_pc, bool required) {
  // An item reaching this function is either compiled or in place; items holding string bytes or a
  // failure must be handled by the caller, because their `at` does not index in_place.
  if (item.expr) return evaluate_expr(*item.expr, ctx.symbols, line_pc, required);
  const InPlaceItem& p = store.in_place[item.at];
  if (std::optional<Int> v = read_in_place(ctx.symbols, p.name, p.offset, p.prefix)) return v;
  // The text is compiled only beyond this point, so a name that can be read directly never needs
  // an expression.
  if (!required && !ctx.symbols.has(p.name)) return std::nullopt;
  return evaluate_expr(ctx.compiled(p.view()), ctx.symbols, line_pc, required);
}

}  // namespace

std::uint32_t analyse_directive(PassContext& as, DirectiveStore& store, std::string_view op,
                                std::string_view rest) {
  // `at` and `count` describe one run in whichever array the kind uses: exprs for most, items for
  // byte and word, bytes for ascii. The shape is complete only when it is appended at the end.
  DirectiveShape d;
  d.kind = kind_of(op);
  std::vector<std::string_view>& args = store.args;
  split_args_view(rest, args);
  auto compile = [&](std::string_view text) { return &as.compiled(text); };
  // A data value: in place when it is a name, perhaps plus or minus a number.
  auto value_item = [&](std::string_view text) {
    DataItem item;
    std::optional<PlainOperand> plain = as.plain_operand(text);
    // A plain number is compiled like any other expression; only a name, with or without an
    // offset, takes the in-place route.
    if (plain && plain->kind != PlainOperand::Kind::number) {
      item.at = static_cast<std::uint32_t>(store.in_place.size());
      item.count = DataItem::IN_PLACE;
      store.in_place.push_back(InPlaceItem{text.data(), static_cast<std::uint32_t>(text.size()),
                                           plain->name, plain->offset, plain->prefix});
    } else {
      item.expr = compile(text);
    }
    return item;
  };
  // Records the message instead of throwing it. handle_directive throws it before doing anything
  // else for the directive, so a line that is analysed but not handled raises nothing.
  auto fail = [&](std::string text) { store.extra_of(d).error = std::move(text); };
  // The arguments go at the end of the array for the kind.
  auto add_expr = [&](std::string_view text) {
    // The first argument fixes `at` and the others must follow it directly, so nothing else may be
    // pushed to store.exprs between the arguments of one directive.
    if (d.count++ == 0) d.at = static_cast<std::uint32_t>(store.exprs.size());
    store.exprs.push_back(compile(text));
  };
  // Returns the index where the token's bytes begin. A failed parse appends nothing, as
  // string_bytes then gives an empty vector.
  auto add_bytes = [&](std::string_view token, std::optional<std::string>& error) {
    const auto at = static_cast<std::uint32_t>(store.bytes.size());
    std::vector<Int> bytes = string_bytes(token, error);
    store.bytes.insert(store.bytes.end(), bytes.begin(), bytes.end());
    return at;
  };

  switch (d.kind) {
    case DirectiveKind::segment: {
      if (args.empty()) {
        fail("SEGMENT needs a name");
        break;
      }
      DirectiveExtra& x = store.extra_of(d);
      x.name = unquoted(args[0]);
      for (size_t i = 1; i < args.size(); ++i) {
        SegmentOption o;
        const std::string_view a = args[i];
        // "Origin = $8000" splits into the key "origin" and the expression "$8000". An
        // unrecognised key is kept with its text and refused when the directive is handled.
        size_t eq = a.find('=');
        if (eq == std::string_view::npos) {
          o.value = compile(a);
        } else {
          o.key_text = to_lower(trim_view(a.substr(0, eq)));
          o.value = compile(trim_view(a.substr(eq + 1)));
          o.key = o.key_text == "origin" ? SegmentOption::Key::origin
                  : o.key_text == "size" ? SegmentOption::Key::size
                  : o.key_text == "fill" ? SegmentOption::Key::fill
                                         : SegmentOption::Key::unknown;
        }
        x.options.push_back(std::move(o));
      }
      break;
    }
    case DirectiveKind::org:
      if (args.empty()) fail("ORG needs address");
      else add_expr(args[0]);
      break;
    case DirectiveKind::byte:
      // Each argument pushes exactly one item, in order, so the run is args.size() long; a string
      // of many characters is still a single item.
      d.at = static_cast<std::uint32_t>(store.items.size());
      d.count = static_cast<std::uint32_t>(args.size());
      for (const std::string_view a : args) {
        DataItem item;
        if (!a.empty() && (a[0] == '\'' || a[0] == '"')) {
          std::optional<std::string> error;
          item.at = add_bytes(a, error);
          // `count` doubles as a tag. A plain number is the length of a run in store.bytes,
          // IN_PLACE makes `at` an index into in_place, and FAILS makes it an index into failures.
          item.count = static_cast<std::uint32_t>(store.bytes.size() - item.at);
          // A bad string fails as an item and not as the whole directive, so errors in the
          // arguments before it are still raised first.
          if (error) {
            item.at = static_cast<std::uint32_t>(store.failures.size());
            item.count = DataItem::FAILS;
            store.failures.push_back(std::move(*error));
          }
        } else {
          item = value_item(a);
        }
        store.items.push_back(item);
      }
      break;
    case DirectiveKind::word:
      d.at = static_cast<std::uint32_t>(store.items.size());
      d.count = static_cast<std::uint32_t>(args.size());
      for (const std::string_view a : args) store.items.push_back(value_item(a));
      break;
    case DirectiveKind::ascii: {
      // The strings are decoded back to back into one run, so a start and a length are enough. The
      // first bad string stops the loop and its message becomes the directive's error.
      d.at = static_cast<std::uint32_t>(store.bytes.size());
      std::optional<std::string> error;
      for (const std::string_view a : args) {
        add_bytes(a, error);
        if (error) break;
      }
      d.count = static_cast<std::uint32_t>(store.bytes.size() - d.at);
      if (error) fail(std::move(*error));
      break;
    }
    case DirectiveKind::res:
    case DirectiveKind::align:
      if (args.empty()) fail(d.kind == DirectiveKind::res ? "RES needs count" : "ALIGN needs boundary");
      // The count or boundary comes first and the fill second; further arguments are not compiled.
      for (size_t i = 0; i < args.size() && i < 2; ++i) add_expr(args[i]);
      break;
    case DirectiveKind::incbin:
      if (args.empty()) {
        fail("INCBIN needs filename");
        break;
      }
      store.extra_of(d).name = unquoted(args[0]);
      // The file name lives in the extra, so expression 0 is the offset and expression 1 the size,
      // and `count` tells which of them were given.
      for (size_t i = 1; i < args.size() && i < 3; ++i) add_expr(args[i]);
      break;
    case DirectiveKind::assert_: {
      // An ASSERT without arguments is treated as the expression 0 and so fails when emitting.
      // Without a second argument the message is the expression's own text.
      const std::string_view expr = args.empty() ? std::string_view("0") : args[0];
      std::string message = args.size() > 1 ? unquoted(args[1]) : std::string(expr);
      add_expr(expr);
      store.extra_of(d).message = std::move(message);
      break;
    }
    case DirectiveKind::ines:
      if (args.empty()) fail(ascii_upper(op[0] == '.' ? op.substr(1) : op) + " needs value");
      else add_expr(args[0]);
      break;
    case DirectiveKind::end:
    case DirectiveKind::ignored:
      break;
    case DirectiveKind::unknown:
      fail("unknown directive: " + std::string(op));
      break;
  }
  store.shapes.push_back(d);
  return static_cast<std::uint32_t>(store.shapes.size() - 1);
}

void handle_directive(PassContext& ctx, std::string_view op, std::string_view rest,
                      const SourceLine& line, bool emit) {
  // Being local, this store remembers no INCBIN site, so the file is looked for again on each call
  // made this way.
  DirectiveStore store;
  handle_directive(ctx, store, analyse_directive(ctx, store, op, rest), line, emit);
}

void handle_directive(PassContext& ctx, DirectiveStore& store, std::uint32_t number,
                      const SourceLine& line, bool emit) {
  const DirectiveShape d = store.shapes[number];
  // Every expression of the line sees the counter as it was when the line began.
  const Int line_pc = ctx.pc();
  // `at` indexes the expressions only for kinds that have them.
  auto value = [&](size_t i, bool required) {
    // Data and reservations pass `emit` as `required`: a forward name may be undefined while
    // sizing but is an error once bytes are written.
    return evaluate_expr(*store.exprs[d.at + i], ctx.symbols, line_pc, required);
  };
  // Null for shapes that have no extra. The segment, incbin and assert branches use it unchecked
  // because their analysis creates one, even if only to hold an error.
  DirectiveExtra* extra = d.extra == DirectiveShape::NO_EXTRA ? nullptr : &store.extras[d.extra];
  if (extra && extra->error) throw AsmError(*extra->error);

  switch (d.kind) {
    case DirectiveKind::segment: {
      // An option whose value is not known stays unset. When an option is repeated, the last one
      // that has a value wins.
      std::optional<Int> origin, size, fill;
      for (const SegmentOption& o : extra->options) {
        std::optional<Int> v = evaluate_expr(*o.value, ctx.symbols, line_pc, false);
        switch (o.key) {
          case SegmentOption::Key::origin: if (v) origin = v; break;
          case SegmentOption::Key::size: if (v) size = v; break;
          case SegmentOption::Key::fill: if (v) fill = v; break;
          case SegmentOption::Key::unknown:
            throw AsmError("unknown SEGMENT option: " + o.key_text);
        }
      }
      ctx.select_segment(extra->name, origin, size, fill);
      return;
    }
    case DirectiveKind::org:
      if (auto v = value(0, false)) ctx.set_pc(*v);
      return;
    case DirectiveKind::byte: {
      // Sizing passes only count; the values are still evaluated for their errors.
      std::vector<Int>& out = store.out;
      // The buffer belongs to the store and is shared by the data directives, so it still holds
      // earlier values until it is cleared.
      out.clear();
      Int count = 0;
      for (std::uint32_t k = 0; k < d.count; ++k) {
        const DataItem& item = store.items[d.at + k];
        if (item.expr || item.count == DataItem::IN_PLACE) {
          std::optional<Int> v = item_value(ctx, store, item, line_pc, emit);
          // Only the low eight bits are kept, so 300 goes out as 44 and -1 as 255.
          if (emit) out.push_back(low_bits(v.value_or(0), 8));
          ++count;
        } else {
          if (item.count == DataItem::FAILS) throw AsmError(store.failures[item.at]);
          const Int* bytes = store.bytes.data() + item.at;
          if (emit) out.insert(out.end(), bytes, bytes + item.count);
          count += static_cast<Int>(item.count);
        }
      }
      // `count` has to equal the number of values emitted, or the labels after this line would get
      // different addresses in sizing and emitting passes.
      if (emit) ctx.segment().emit(out);
      else ctx.advance_pc(count);
      return;
    }
    case DirectiveKind::word: {
      std::vector<Int>& out = store.out;
      out.clear();
      for (size_t i = 0; i < d.count; ++i) {
        Int v = item_value(ctx, store, store.items[d.at + i], line_pc, emit).value_or(0);
        if (!emit) continue;
        // The low byte goes first: $1234 is written as $34, $12.
        out.push_back(low_bits(v, 8));
        out.push_back(low_bits(v >> 8, 8));
      }
      if (emit) ctx.segment().emit(out);
      else ctx.advance_pc(2 * static_cast<Int>(d.count));
      return;
    }
    case DirectiveKind::ascii:
      ctx.emit_or_advance(std::span<const Int>(store.bytes.data() + d.at, d.count), emit);
      return;
    case DirectiveKind::res:
    case DirectiveKind::align: {
      const bool res = d.kind == DirectiveKind::res;
      // While sizing, a count that depends on an undefined name is taken as 0 so that the pass can
      // go on.
      Int n = value(0, emit).value_or(0);
      std::optional<Int> fill;
      if (d.count > 1) fill = value(1, emit);
      if (n < 0) {
        throw AsmError(std::string(res ? "RES count" : "ALIGN boundary") + " must not be negative: " +
                       std::to_string(n));
      }
      // ALIGN pads up to the next multiple. At $8005 with a boundary of 16 the inner remainder is
      // 5 and floor_mod(-5, 16) gives 11, which reaches $8010. An address already on the boundary
      // gives 0, and a boundary of 0 is raised to 1, which avoids dividing by zero and pads
      // nothing.
      Int count = res ? n : floor_mod(-floor_mod(line_pc, std::max<Int>(n, 1)), std::max<Int>(n, 1));
      ctx.reserve_or_advance(count, fill, emit);
      return;
    }
    case DirectiveKind::incbin: {
      std::vector<IncbinSite>& sites = extra->sites;
      // The folder of the source file takes part in the search, so one analysed text used from two
      // source files may lead to two different binaries. The sites are therefore kept per source
      // file.
      auto site = std::find_if(sites.begin(), sites.end(),
                               [&](const IncbinSite& s) { return line.file == s.source_file; });
      if (site == sites.end()) {
        std::string dir = std::filesystem::path(line.file.str()).parent_path().string();
        sites.push_back({line.file, ctx.binary_file(ctx.find_include(extra->name, dir))});
        site = sites.end() - 1;
      }
      const std::vector<std::uint8_t>& bytes = *site->bytes;
      auto length = static_cast<Int>(bytes.size());
      Int offset = d.count == 0 ? 0 : value(0, emit).value_or(0);
      std::optional<Int> size;
      if (d.count > 1) size = value(1, emit);
      Int start = file_position(offset, length);
      Int end = size ? file_position(saturating_add(offset, *size), length) : length;
      // In a file of 10 bytes, offset 8 and size 5 give start 8 and end 10, so two bytes are
      // taken. An end before the start gives an empty range.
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
      // Judged only when emitting, because a sizing pass may still hold undefined or provisional
      // values.
      if (emit && v && *v == 0) throw AsmError("ASSERT failed: " + extra->message);
      return;
    }
    case DirectiveKind::ines:
      // The value is evaluated for its errors alone; the result is dropped.
      value(0, emit);
      return;
    case DirectiveKind::end:
      ctx.end();
      return;
    // An ignored keyword has no effect here, while an unknown one carries an error that was thrown
    // before the switch.
    case DirectiveKind::ignored:
    case DirectiveKind::unknown:
      return;
  }
}
