#pragma once
// The process-wide roll handler that colour attributes report their owners to during a roll of
// the history, so that the picture follows the model. Null (the state at load until the display
// library part installs its own handler) has the notices ignored.

class entity_notification_handler;

entity_notification_handler *get_gi_entity_handler();
void set_gi_entity_handler(entity_notification_handler *handler);
