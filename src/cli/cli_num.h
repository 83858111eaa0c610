#pragma once
#include <optional>
#include <string>

#include "base/numbers.h"

// A numeric command-line option read as an expression (empty symbol table,
// PC 0, names required). Absent stays absent. Throws AsmError.
std::optional<Int> parse_cli_num(const std::optional<std::string>& text);
