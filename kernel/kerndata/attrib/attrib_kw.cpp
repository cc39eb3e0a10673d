/*
 * Macros supply the entity functions of ATTRIB_KW, which stores no fields.
 */
#include "kernel/kerndata/attrib/attrib_kw.h"

ENTITY_DEF_LISTS(ATTRIB_KW, ATTRIB, "kw", "kw", "ATTRIBUTE")
ENTITY_NO_FIELDS_DEF(ATTRIB_KW, ATTRIB, "kw")
