/*
 * Gathers the entities a roll touches: before_roll empties the list, the roll calls add or remove
 * entities, and a derived after_roll can then read it.
 */
#include "kernel/geomhusk/entity_notification_handler.h"

entity_notification_handler::~entity_notification_handler() = default;

void entity_notification_handler::roll_create(ENTITY *e) { roll_entities_.remove(e); }

void entity_notification_handler::roll_delete(ENTITY *e) { roll_entities_.add(e); }

void entity_notification_handler::roll_update(ENTITY *e) { roll_entities_.add(e); }

void entity_notification_handler::remove_roll_entity(ENTITY *e) { roll_entities_.remove(e); }

void entity_notification_handler::before_roll() { roll_entities_.clear(); }
