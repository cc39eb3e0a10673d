// Commands of the persistent identifier library: linked so that the files the program reads may
// hold identifiers; it has no commands of its own.

#include "persistid/persistid.h"
#include "tools/obri/obri_command.h"

namespace {
obri_library const persistid_library("persistid", initialize_persistent_id, terminate_persistent_id);
}  // namespace
