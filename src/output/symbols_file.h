#pragma once
// The symbol file: "name = $value" lines sorted by character code.
#include <string>

#include "asm/result/assembly_result.h"

std::string format_symbols(const AssemblyResult& r);
