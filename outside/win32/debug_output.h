#pragma once
// The debugger output channel: texts sent to it are kept in one growing buffer that tests read
// and clear, in place of a debugger listening to the process.

extern "C" {

// Appends the text (nothing for null).
void OutputDebugStringA(char const *text);

}

// Everything sent since the last clear.
char const *debug_output_text();
void clear_debug_output();
