#pragma once
// The process-wide roll handler that colour attributes report their owners to during a roll of
// the history, so that the picture follows the model. It points at the library's own handler
// from load; null has the notices ignored.

class gi_entity_handler;

gi_entity_handler *get_gi_entity_handler();
void set_gi_entity_handler(gi_entity_handler *handler);
