/*
 * Keeps one process-wide handler pointer, null until set; replacing it does not delete the old
 * handler.
 */
#include "viewkit/display/gi_entity_handler.h"

namespace {
constinit entity_notification_handler *current_handler = nullptr;
}

entity_notification_handler *get_gi_entity_handler() { return current_handler; }

void set_gi_entity_handler(entity_notification_handler *handler) { current_handler = handler; }
