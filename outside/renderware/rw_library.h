#pragma once
// Opening and closing the library and its library-wide settings. Objects can be made only while
// the library is open; closing destroys every object still alive and puts the settings back as
// they were at load.

#include "outside/renderware/rw_types.h"

extern "C" {

// Library role: open for a device name. Only "MSWindows" opens (non-zero); any other name, or
// null, answers 0. Opening an open library answers non-zero and changes nothing.
int RwOpen(char const *device);

// Library role: close. Every clump, polygon, material, light, raster and texture still alive is
// destroyed, every scratch matrix given back, and the search path, message prefix and settings
// are as at load. Closing a closed library does nothing.
void RwClose(void);

// Library role: read the file search path into the buffer (at most size - 1 characters and a
// terminating null); the buffer, or null for a null buffer or a size under 1.
char *RwGetSearchPath(char *buffer, int size);

// Library role: set the file search path, folders separated by ';' and tried in order when a
// raster file is read. Flag 1 replaces the path; any other flag appends to it. 0 for a null path.
int RwSetSearchPath(char const *path, int flag);

// Library role: the text put before the library's own diagnostics on standard error. 0 for null.
int RwSetMessagePrefix(char const *prefix);

// Library role: the two library-wide settings (the display driver gives 2 to each). They are
// kept and have no further effect here.
int RwSetFirstLibrarySetting(int value);
int RwSetSecondLibrarySetting(int value);

}
