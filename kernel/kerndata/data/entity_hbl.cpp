#include "kernel/kerndata/data/entity_hbl.h"

ENTITY_DEF(ENTITY_HBL, ENTITY, "hbl")
ENTITY_NO_FIELDS_DEF(ENTITY_HBL, ENTITY, "hbl")
