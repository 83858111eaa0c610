#pragma once
// Helpers shared by the fuzz targets: slicing one fuzz input into several
// texts, and a private scratch directory that is removed when the process ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Splits the input at every `separator`; at most `max_parts` parts, the last
// one taking the rest.
std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size,
                                     std::string_view separator, std::size_t max_parts);

// A directory of this process's own under the system's temporary directory,
// made on first use and removed with everything in it at exit.
const std::string& scratch_dir();

// Writes `content` to `name` inside the scratch directory and returns its path.
std::string write_scratch(const std::string& name, const std::string& content);

}  // namespace fuzz
