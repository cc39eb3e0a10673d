#pragma once
// The settings of saving and restoring entity lists.

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"

// "seq#uence_save_files" (off): each text record is preceded by its sequence number.
extern option_header sequence_save_files_option;
// "restore_locale" ("C"): the locale of a restore.
extern option_header restore_locale_option;
// "convert#_on_restore" (on): restored entities go through the wire conversion.
extern option_header convert_on_restore_option;
// "save_entity_count" (off): the header gets the record count and no end marker is written.
extern option_header save_entity_count_option;
// "save_old_qbx" (off): binary saves use the old binary form.
extern option_header save_old_qbx_option;
// "savres": 10 traces the form and list sizes, 30 every record written, fixed and lost.
extern module_debug savres_module_header;
