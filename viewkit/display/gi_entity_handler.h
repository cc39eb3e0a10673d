#pragma once
// The process-wide roll handler that colour attributes report their owners to during a roll of
// the history, so that the picture follows the model. It points at the library's own handler
// from load; null has the notices ignored.

#include "kernel/kerndata/bulletin/bulletin_type.h"

class ENTITY;
class gi_entity_handler;

gi_entity_handler *get_gi_entity_handler();
void set_gi_entity_handler(gi_entity_handler *handler);

// A colour attribute's roll reported for its owner: creation and deletion always, a change only
// where the colour it had differs. Nothing without a handler.
void report_colour_roll(ENTITY *owner, BULLETIN_TYPE type, int colour_differs);
