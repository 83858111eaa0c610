#pragma once
// The map file: the image size and range, segments, symbols, local label
// expansions, dependencies and warnings.
#include <optional>
#include <string>

#include "asm/result/assembly_result.h"

std::string format_map(const AssemblyResult& r, std::optional<Int> bin_start,
                       std::optional<Int> bin_end, size_t image_size);
