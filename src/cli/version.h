#pragma once
#include <string_view>

// The program version, printed by --version and doctor.
inline constexpr std::string_view VERSION = "2.1.7";
