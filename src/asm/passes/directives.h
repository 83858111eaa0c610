#pragma once
// The directive handler: segments, ORG, data, reservations, binary includes,
// alignment, assertions and END. A line is analysed once per line text (the
// arguments split, string literals decoded and expressions compiled), so that
// every pass only evaluates.
#include <cstdint>
#include <string>
#include <string_view>

#include "asm/passes/line_analysis.h"

class PassContext;
struct SourceLine;

// Analyses a directive into `store`: `op` is the keyword in lower case,
// `rest` the operand text. Expressions are compiled through the context's
// cache. Returns the shape's number in the store.
std::uint32_t analyse_directive(PassContext& ctx, DirectiveStore& store, std::string_view op,
                                std::string_view rest);

// One pass over analysed directive `number` of `line`; an INCBIN remembers in
// the store where each source file found its file.
void handle_directive(PassContext& ctx, DirectiveStore& store, std::uint32_t number,
                      const SourceLine& line, bool emit);

// The same for a line not analysed before (the analysis is thrown away).
void handle_directive(PassContext& ctx, std::string_view op, std::string_view rest,
                      const SourceLine& line, bool emit);
