/*
 * Defines the option objects with their names and starting values, and the trace switch, for
 * saving and restoring entity lists.
 */
#include "kernel/kerndata/savres/savres_options.h"

option_header sequence_save_files_option("seq#uence_save_files", 0);
option_header restore_locale_option("restore_locale", "C");
option_header convert_on_restore_option("convert#_on_restore", 1);
option_header save_entity_count_option("save_entity_count", 0);
option_header save_old_qbx_option("save_old_qbx", 0);
module_debug savres_module_header("savres");
