#pragma once
#include <string>
#include <vector>

// Writes a one-line make rule "target: dep dep..." (blanks escaped with a
// backslash), creating the depfile's parent directories. Throws AsmError.
void write_depfile(const std::string& depfile, const std::string& target,
                   const std::vector<std::string>& deps);
