#pragma once

#include <cstdio>

// True when the stream is an interactive terminal (progress is drawn only there).
bool IsTerminal(std::FILE *stream);

// Makes the console take the UTF-8 bytes the program writes (a no-op where it always does).
void PrepareConsole();
