#pragma once
// The message module of saving and restoring entity lists, "kernel/kerndata/savres" (numbers
// computed when used, through the module). The api module has a NOT_BODY of its own: this
// one's macro carries a prefix.

#include "kernel/kernutil/errorsys/errmsg.h"

extern message_module kernel_savres_errmod;
#define BAD_ENTITY_ID kernel_savres_errmod.message_code(0)
#define BAD_RESTORE_FILE kernel_savres_errmod.message_code(1)
#define BAD_SAVE_FILE kernel_savres_errmod.message_code(2)
#define BAD_SAVE_VERSION kernel_savres_errmod.message_code(3)
#define EARLIER_VERSION kernel_savres_errmod.message_code(4)
#define LATER_VERSION kernel_savres_errmod.message_code(5)
#define MULTIPLE_ENT kernel_savres_errmod.message_code(6)
#define SAVRES_NOT_BODY kernel_savres_errmod.message_code(7)
#define TOO_MANY_ENTS kernel_savres_errmod.message_code(8)
#define UNKNOWN_ENTITY kernel_savres_errmod.message_code(9)
#define UNKNOWN_SUBTYPE kernel_savres_errmod.message_code(10)
#define UNKNOWN_TOP_ENTITY kernel_savres_errmod.message_code(11)
#define HISTORY_SYNC kernel_savres_errmod.message_code(12)
#define TOLERANCE_MISMATCH kernel_savres_errmod.message_code(13)
#define BAD_RESTORE_LOCALE kernel_savres_errmod.message_code(14)
