/*
 * Turns a mnemonic and its operand text into an addressing mode and machine code.
 * analyse_instruction does the parsing: it finds the opcode row, classifies the operand's syntax,
 * prepares the source of its value and appends the ids of the names it refers to to a pool.
 * encode_instruction takes that shape, settles zero-page against absolute form from the current
 * symbol values, and emits one to three bytes or only advances the counter. It must be given the
 * pool the shape was analysed into, because the shape holds a position there and not the ids.
 */
#include "asm/passes/encoder.h"

#include "asm/passes/pass_context.h"
#include "base/asm_error.h"
#include "asm/text/text_scan.h"
#include "asm/text/text_stage_scan.h"
#include "base/unicode_text.h"

namespace {

// When s ends with "," blanks and the letter (either case), the index of
// that comma; otherwise npos.
size_t index_comma_before_last(std::string_view s, char upper_letter) {
  // Adding 32 turns an ASCII capital into its small letter. For "$20, x" the blank is skipped and
  // the result is 3, the index of the comma.
  if (s.empty() || (s.back() != upper_letter && s.back() != upper_letter + 32))
    return std::string_view::npos;
  size_t i = skip_spaces_back(s, s.size() - 1);
  if (i == 0 || s[i - 1] != ',') return std::string_view::npos;
  return i - 1;
}

std::string_view trimmed(std::string_view s) { return trim_view(s); }

// A hexadecimal number with a trailing "h", which the evaluator reads as a number.
bool is_h_number(std::string_view id) {
  // At least one digit must precede a lower-case "h": "ch" is a number, while a lone "h" is a
  // name.
  if (id.size() < 2 || id.back() != 'h') return false;
  for (size_t i = 0; i + 1 < id.size(); ++i)
    if (!is_hex_digit(id[i])) return false;
  return true;
}

std::string to_decimal(__int128 v) {
  bool neg = v < 0;
  // Negating in unsigned arithmetic keeps even the smallest value defined, since its magnitude
  // does not fit the signed type.
  unsigned __int128 m = neg ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m);
  return neg ? "-" + digits : digits;
}

// The operand's value when it is not at hand: a compiled expression, or an
// undefined name or a sum that does not fit, whose message is raised as its
// compiled expression gives it.
[[gnu::noinline]] std::optional<Int> read_operand(PassContext& a, const InstrShape& s,
                                                  const InstructionWordsSource& words, Int at,
                                                  bool required) {
  if (s.operand == InstrShape::Operand::compiled)
    return evaluate_expr(*s.compiled, a.symbols, at, required);
  const int name = s.operand == InstrShape::Operand::name ? s.name : s.name_offset.name;
  if (!required && !a.symbols.get(name)) return std::nullopt;
  // The words of the line are fetched only once the direct read has given nothing, so the usual
  // operand never needs its text here.
  const InstructionWords w = words();
  return evaluate_expr(a.compiled(classify_operand(w.upper, w.rest).expr), a.symbols, at, required);
}

[[gnu::noinline, gnu::cold]] void throw_unsupported(const InstructionWordsSource& words, Mode mode) {
  const InstructionWords w = words();
  throw AsmError(std::string(w.upper) + " does not support addressing mode " + mode_name(mode) +
                 ": " + std::string(w.rest));
}

[[gnu::noinline, gnu::cold]] void throw_unknown(const InstructionWordsSource& words) {
  throw AsmError("unknown instruction: " + std::string(words().upper));
}

// Callback for a caller that already holds the words: the untyped pointer is the InstructionWords
// itself and the number is not used. The object must outlive the source built on it.
InstructionWords words_given(const void* words, std::uint32_t) {
  return *static_cast<const InstructionWords*>(words);
}

}  // namespace

// `refs` is the base of the reference pool, and `words` is consulted only for error messages and
// for operands whose value is not at hand. Output is the last step, so an instruction that throws
// here emits nothing.
void encode_instruction(PassContext& a, const InstrShape& s, const int* refs,
                        const InstructionWordsSource& words, bool emit) {
  if (!s.row) throw_unknown(words);
  const OpcodeRow& row = *s.row;
  const Int at = a.pc();

  // The operand's value; nullopt for an undefined name unless required.
  auto read = [&](bool required) __attribute__((always_inline)) -> std::optional<Int> {
    if (s.operand == InstrShape::Operand::number) return s.number;
    if (s.operand == InstrShape::Operand::name) {
      if (std::optional<Int> v = a.symbols.get(s.name)) return v;
    } else if (s.operand == InstrShape::Operand::name_offset) {
      if (std::optional<Int> v =
              read_in_place(a.symbols, s.name_offset.name, s.name_offset.offset, s.prefix))
        return v;
    }
    return read_operand(a, s, words, at, required);
  };

  Mode mode = s.mode;
  // The zero-page test evaluates with undefined names allowed; its value is
  // the operand's value whenever it has one (same symbols, same PC).
  std::optional<Int> value;
  // Kept apart from `value` because an empty value could mean either not read yet or read and
  // found undefined.
  bool evaluated = false;
  // An operand starting with "<" skips the evaluation, since zero_page_preferred accepts it
  // whatever its value.
  if (s.zp_choice && row.has(mode) && !s.low_prefix) {
    value = read(false);
    evaluated = true;
  }
  // A value of $80 keeps the zero-page form; $1234, or a name still undefined, switches to the
  // absolute form with its two operand bytes.
  if (s.zp_choice && !zero_page_preferred(row, mode, s.low_prefix, value))
    mode = absolute_form(mode);
  if (!row.has(mode)) throw_unsupported(words, mode);
  // The flag is kept in the shape, so later passes do not record the same names again. Marking
  // comes after the mode check, so an unsupported mode records nothing.
  if (!s.refs_marked) {
    for (const int id : s.refs(refs)) a.add_symbol_ref(id);
    s.refs_marked = true;
  }

  auto operand = [&]() -> std::optional<Int> {
    // The value from the zero-page test is reused. If that was empty and bytes are to be emitted,
    // the operand is read again as required, which turns an undefined name into an error.
    if (evaluated && (value || !emit)) return value;
    return read(emit);
  };

  Int bytes[3] = {row.code(mode), 0, 0};
  size_t n = 1;
  switch (mode) {
    case Mode::imp:
    case Mode::acc:
      break;
    case Mode::rel: {
      Int disp = 0;
      if (auto target = operand()) {
        // The offset counts from the end of the two-byte branch: at $8000 a target of $8010 gives
        // 14. The 128-bit type keeps the subtraction from overflowing for extreme targets.
        __int128 d = static_cast<__int128>(*target) - (static_cast<__int128>(at) + 2);
        // A branch is two bytes whatever its target, so only the emitting
        // pass judges the reach: a sizing pass may still hold a forward
        // name's larger address from the pass before.
        if (emit && (d < -128 || d > 127)) {
          throw AsmError("branch target out of range: offset " + to_decimal(d) +
                         "; allowed -128..127");
        }
        disp = static_cast<Int>(d);
      }
      // A negative offset is stored in two's complement, so -2 becomes $FE.
      bytes[n++] = low_bits(disp, 8);
      break;
    }
    case Mode::imm:
    case Mode::zpg:
    case Mode::zpx:
    case Mode::zpy:
    case Mode::izx:
    case Mode::izy:
      bytes[n++] = low_bits(operand().value_or(0), 8);
      break;
    case Mode::abs:
    case Mode::abx:
    case Mode::aby:
    case Mode::ind: {
      Int v = operand().value_or(0);
      bytes[n++] = low_bits(v, 8);
      // The high byte comes second, and shifting keeps the sign, so -2 is written as $FE, $FF.
      bytes[n++] = low_bits(v >> 8, 8);
      break;
    }
  }
  a.emit_or_advance(std::span<const Int>(bytes, n), emit);
}

OperandSyntax classify_operand(std::string_view upper, std::string_view rest) {
  return classify_operand_syntax(is_branch(upper), rest);
}

// The forms are tried from the most specific to the least, and the order matters: "($20),Y" would
// also pass the plain ",Y" test further down. The expression returned is a view into `rest`, so
// that text must stay alive while the result is used.
OperandSyntax classify_operand_syntax(bool branch, std::string_view rest) {
  std::string_view r = trim_view(rest);
  if (branch) return {Mode::rel, false, r};
  if (r.empty()) return {Mode::imp, false, {}};
  if (r == "A" || r == "a") return {Mode::acc, false, {}};
  if (r[0] == '#') return {Mode::imm, false, trimmed(r.substr(1))};
  if (r[0] == '(') {
    // (inner, X)
    if (r.back() == ')') {
      // The closing parenthesis is cut off first. In "($20,X)" the comma is then at 4 and
      // substr(1, 3) leaves "$20"; an index of at least 2 means the part before the comma is not
      // empty.
      size_t comma = index_comma_before_last(r.substr(0, r.size() - 1), 'X');
      if (comma != std::string_view::npos && comma >= 2)
        return {Mode::izx, false, trimmed(r.substr(1, comma - 1))};
    }
    // (inner), Y
    size_t comma = index_comma_before_last(r, 'Y');
    // In "($20),Y" the comma is at 5 with ")" just before it, and substr(1, 3) leaves "$20".
    if (comma != std::string_view::npos && comma >= 3 && r[comma - 1] == ')')
      return {Mode::izy, false, trimmed(r.substr(1, comma - 2))};
    // (inner)
    if (r.back() == ')' && r.size() >= 3)
      return {Mode::ind, false, trimmed(r.substr(1, r.size() - 2))};
  }
  // A text such as "($20)+1" fits none of the parenthesised forms and arrives here as an ordinary
  // expression.
  for (auto [letter, zmode] : {std::pair{'X', Mode::zpx}, std::pair{'Y', Mode::zpy}}) {
    size_t comma = index_comma_before_last(r, letter);
    if (comma != std::string_view::npos && comma >= 1)
      return {zmode, true, trimmed(r.substr(0, comma))};
  }
  // Zero page is provisional here: the set zp_choice lets the caller widen it once the value is
  // known.
  return {Mode::zpg, true, r};
}

// Covers the three modes that the classifier returns with zp_choice set; other modes have no wider
// twin and come back unchanged.
Mode absolute_form(Mode m) {
  switch (m) {
    case Mode::zpg:
      return Mode::abs;
    case Mode::zpx:
      return Mode::abx;
    case Mode::zpy:
      return Mode::aby;
    default:
      return m;
  }
}

std::vector<std::string_view> referenced_names(std::string_view expr) {
  std::vector<std::string_view> out;
  for_each_referenced_name(expr, [&](std::string_view name) { out.push_back(name); });
  return out;
}

// The name must not be empty, as its first byte is read. Registers and PC match in upper case
// only, so "x" can still name a symbol.
bool names_nothing(std::string_view id) {
  return !is_ident_start(id[0]) || id == "A" || id == "X" || id == "Y" || id == "PC" ||
         is_h_number(id);
}

bool has_low_byte_prefix(std::string_view expr) {
  std::string_view t = trim_view(expr);
  return !t.empty() && t[0] == '<';
}

bool zero_page_preferred(const PassContext& a, const OpcodeRow& row, Mode zmode,
                         const CompiledExpr& expr, bool low_prefix, Int pc) {
  if (!row.has(zmode)) return false;
  if (low_prefix) return true;
  return zero_page_preferred(row, zmode, low_prefix, evaluate_expr(expr, a.symbols, pc, false));
}

bool zero_page_preferred(const OpcodeRow& row, Mode zmode, bool low_prefix,
                         std::optional<Int> value) {
  if (!row.has(zmode)) return false;
  // A low-byte operand fits in one byte whatever the name's value, so zero page is chosen even
  // while the name is undefined.
  if (low_prefix) return true;
  // 255 still fits zero page and 256 does not; an undefined value counts as not fitting.
  return value && *value >= 0 && *value <= 255;
}

InstrShape analyse_instruction(PassContext& a, std::string_view upper, std::string_view rest,
                               std::vector<int>& ref_pool) {
  InstrShape s;
  s.row = find_opcode(upper);
  // An unknown mnemonic is not an error yet: the shape goes back with a null row, and
  // encode_instruction throws when it is used.
  if (!s.row) return s;
  // The branches are the rows with a relative form.
  OperandSyntax syntax = classify_operand_syntax(s.row->has(Mode::rel), rest);
  s.mode = syntax.mode;
  s.zp_choice = syntax.zp_choice;
  if (s.mode == Mode::imp || s.mode == Mode::acc) return s;
  s.low_prefix = has_low_byte_prefix(syntax.expr);
  if (std::optional<PlainOperand> plain = a.plain_operand(syntax.expr)) {
    s.prefix = plain->prefix;
    switch (plain->kind) {
      case PlainOperand::Kind::number:
        s.operand = InstrShape::Operand::number;
        s.number = plain->number;
        break;
      case PlainOperand::Kind::name:
        // A prefixed name is read as the name plus nothing, keeping the
        // usual plain name's read short.
        if (plain->prefix == BytePrefix::none) {
          s.operand = InstrShape::Operand::name;
          s.name = plain->name;
        } else {
          s.operand = InstrShape::Operand::name_offset;
          s.name_offset = {plain->name, 0};
        }
        break;
      case PlainOperand::Kind::name_offset:
        s.operand = InstrShape::Operand::name_offset;
        s.name_offset = {plain->name, plain->offset};
        break;
    }
  } else {
    s.compiled = &a.compiled(syntax.expr);
  }
  // Ids are added at the end of the pool, so the positions held by earlier shapes stay valid.
  s.refs_at = static_cast<std::uint32_t>(ref_pool.size());
  // A plain name is the one name its text refers to, already interned.
  if (s.operand == InstrShape::Operand::name) {
    if (!names_nothing(a.names->name(s.name))) {
      ref_pool.push_back(s.name);
      s.refs_count = 1;
    }
    return s;
  }
  // A name read in place is interned already: it needs no second lookup.
  const std::string_view in_place =
      s.operand == InstrShape::Operand::name_offset ? a.names->name(s.name_offset.name)
                                                     : std::string_view();
  for_each_referenced_name(syntax.expr, [&](std::string_view name) {
    ref_pool.push_back(name == in_place ? s.name_offset.name : a.names->intern(name));
  });
  count_refs(s, ref_pool);
  return s;
}

void count_many_refs(InstrShape& s, std::vector<int>& pool) {
  // A rare operand of many names: its count goes first (the ids are the
  // pool's last, so only they move).
  const size_t n = pool.size() - s.refs_at;
  if (n > static_cast<size_t>(INT32_MAX)) throw AsmError("operand too long: too many names");
  // Ids 7, 8, 9 become 3, 7, 8, 9, and MANY_REFS marks that the count is in the pool. The limit
  // above exists because the count must fit one int entry.
  pool.insert(pool.begin() + s.refs_at, static_cast<int>(n));
  s.refs_count = InstrShape::MANY_REFS;
}

void encode_instruction(PassContext& ctx, std::string_view upper, std::string_view rest,
                        bool emit) {
  // The pool and the words live only for this call, which is enough because the shape that relies
  // on them goes no further.
  std::vector<int> refs;
  InstrShape shape = analyse_instruction(ctx, upper, rest, refs);
  const InstructionWords words{upper, rest};
  encode_instruction(ctx, shape, refs.data(), InstructionWordsSource{words_given, &words, 0}, emit);
}

std::pair<Mode, std::string> detect_mode(PassContext& ctx, std::string_view upper,
                                         std::string_view rest) {
  OperandSyntax s = classify_operand(upper, rest);
  // For an unknown mnemonic prefer_zp gives false, so an operand with a size choice comes back in
  // absolute form. Whether the mnemonic supports the resulting mode is not checked here.
  if (s.zp_choice && !prefer_zp(ctx, upper, s.mode, s.expr)) s.mode = absolute_form(s.mode);
  return {s.mode, std::string(s.expr)};
}

bool prefer_zp(PassContext& ctx, std::string_view upper, Mode zmode, std::string_view expr) {
  const OpcodeRow* row = find_opcode(upper);
  if (!row || !row->has(zmode)) return false;
  return zero_page_preferred(ctx, *row, zmode, ctx.compiled(expr), has_low_byte_prefix(expr),
                             ctx.pc());
}

// Adds the names on each call, without the once-only flag that encode_instruction keeps in its
// shape.
void mark_refs(PassContext& ctx, std::string_view expr) {
  for (std::string_view name : referenced_names(expr)) ctx.add_symbol_ref(name);
}
