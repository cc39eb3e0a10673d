/*
 * Defines the entity functions of ATTRIB_HBL by macro, without fields.
 */
#include "kernel/kerndata/attrib/attrib_hbl.h"

ENTITY_DEF_LISTS(ATTRIB_HBL, ATTRIB, "hbl", "hbl", "ATTRIBUTE")
ENTITY_NO_FIELDS_DEF(ATTRIB_HBL, ATTRIB, "hbl")
