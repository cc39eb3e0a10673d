#include "kernel/kernutil/subtype/subtype_check.h"

#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"

void refuse_restored_subtype() { sys_error(BAD_ENTITY_ID); }
