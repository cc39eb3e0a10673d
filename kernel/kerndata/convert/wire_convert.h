#pragma once
// Conversion between the two forms of wires. Files below version 107 hold a solid's wire as
// loose coedges owned by the shell, and a wire body's wires in the body's own list; the current
// form gives every wire a WIRE owned by a shell of a lump. Forward makes the current form,
// backward the old one. All changes go through the setters, so they roll back with the board.

#include "kernel/kerndata/data/entity_fwd.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/option/option.h"

class BODY;
class LUMP;
class SHELL;

// "new_dang#ling_wires" (on): restored models get the current form; off, the old one.
extern option_header new_dangling_wires_option;
// "convert": at 30 and above the conversions trace what they touch.
extern module_debug convert_module_header;

// Nothing for null; a body, lump or shell is converted, anything else left alone.
void forward_convert_entity_wires(ENTITY *e);
void backward_convert_entity_wires(ENTITY *e);

void forward_convert_body_wires(BODY *body);
void forward_convert_lump_wires(LUMP *lump);
void forward_convert_shell_wires(SHELL *shell);
void backward_convert_body_wires(BODY *body);
void backward_convert_lump_wires(LUMP *lump);
void backward_convert_shell_wires(SHELL *shell);

// Forward when "new_dang#ling_wires" is on, else backward.
void convert_entity_wires(ENTITY *e);
// Forward, only when the option is on.
void convert_old_entity_wires(ENTITY *e);
// Backward, only when the option is off.
void convert_new_entity_wires(ENTITY *e);

// Hands the conversions to save and restore (old saves, and restores when "convert#_on_restore"
// is on); done at load.
void install_wire_conversion_hooks();
