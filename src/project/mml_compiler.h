#pragma once
// The tiny MML compiler: music text to a table of four-byte pulse-channel rows
// (frames, timer low, timer high | length-counter bit, volume) ended by $00.
#include <string>
#include <string_view>
#include <vector>

#include "base/numbers.h"

// Compiles MML text into the include file's text. Throws AsmError.
std::string compile_mml_text(const std::string& text, const std::string& label = "mml_song");
// The pulse channel's 11-bit timer for a note letter (A-G, either case) in an
// octave, with an accidental of -1, 0 or +1. Throws AsmError when the octave
// is so high that the frequency leaves the double range.
int nes_pulse_timer(char note, Int octave, int accidental = 0);
// Frames of a note of the given length (4 = quarter) at the tempo, 1 to 255.
int mml_frames(Int length, Int tempo);
// The table label for a source file: its stem with every run of non-word
// characters turned into one "_".
std::string mml_label_for(const std::string& src);
// A song file's text as the compiler reads it: CR LF and CR become LF; other
// line boundaries stay as they are.
std::string mml_text_with_lf(std::string_view bytes);
// Compiles one file; the destination is written only when compiling succeeds.
void compile_mml_file(const std::string& src, const std::string& dst);
// Compiles every assets/mml/*.mml of a project to a .inc beside it, in name
// order, stopping at the first failure. Verbose prints one "MML:" line each.
// Returns the paths of the .mml files compiled, in that order.
std::vector<std::string> compile_project_mml(const std::string& project_dir, bool verbose = false);
