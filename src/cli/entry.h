#pragma once
// The program's entry: chooses the legacy form or a command and runs it.
// Returns the exit status; never lets an exception escape.
int zavo_main(int argc, char** argv);
