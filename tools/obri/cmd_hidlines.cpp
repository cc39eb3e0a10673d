// Commands of the hidden-line library: linked so that the files the program reads may hold its
// result entities and view attributes; its commands join when its engine lands.

#include "hidlines/hidlines.h"
#include "tools/obri/obri_command.h"

namespace {
obri_library const hidlines_library("hidlines", initialize_precise_hidden_line, terminate_precise_hidden_line);
}  // namespace
