/*
 * ATTRIB_SYS gets its entity functions from macros and saves no fields.
 */
#include "kernel/kerndata/attrib/attrib_sys.h"

ENTITY_DEF_LISTS(ATTRIB_SYS, ATTRIB, "sys", "sys", "ATTRIBUTE")
ENTITY_NO_FIELDS_DEF(ATTRIB_SYS, ATTRIB, "sys")
