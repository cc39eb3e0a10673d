// Commands of the part library: linked so that the files the program reads may hold entity
// identifiers; it has no commands of its own, and its start-up comes with the part manager.

#include "part/partbook.h"
