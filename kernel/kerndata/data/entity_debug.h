#pragma once
// Debug printouts of entities: an entity and everything its printout refers to, class by class
// in numbered lists, then a table of record counts and storage; and the field printers every
// entity's debug_ent uses.

#include <stdio.h>

#include "kernel/kerndata/data/entity_fwd.h"
#include "kernel/kernutil/option/option.h"

class TRANSFORM;
class box;
class position;
class vector;

// The numbering mode of sibling references: 1 while one entity tree is printed, 0 for
// debug_lists.
extern int debug_siblings;
// "addr#ess_debug": references also print the entity's address.
extern option_header address_debug_option;

void debug_entity(ENTITY const *e, FILE *fp);
void debug_size(ENTITY const *e, FILE *fp);
void debug_lists(FILE *fp);
void debug_all(FILE *fp);
void size_all(FILE *fp);
void clear_debug_lists();
void debug_add(ENTITY const *e);

// Field printers; all print nothing when the stream is null.
void debug_title(char const *title, FILE *fp);
// A titled line holding a point or a vector.
void debug_field(char const *title, position const &p, FILE *fp);
void debug_field(char const *title, vector const &v, FILE *fp);
char const *debug_leader();
void debug_header(ENTITY const *e, FILE *fp);
void debug_old_pointer(char const *title, ENTITY const *e, FILE *fp);
void debug_new_pointer(char const *title, ENTITY const *e, FILE *fp);
void debug_sib_pointer(char const *title, ENTITY const *e, FILE *fp);
void debug_old_pointer(ENTITY const *e, FILE *fp);
void debug_new_pointer(ENTITY const *e, FILE *fp);
void debug_sib_pointer(ENTITY const *e, FILE *fp);
void debug_string(char const *title, char const *text, FILE *fp);
void debug_real(char const *title, double d, FILE *fp);
void debug_int(char const *title, int i, FILE *fp);
void debug_box(char const *title, box const &b, FILE *fp);
void debug_box(box *b, FILE *fp);
// Titled "Transform": numbers the transform entity and prints its transform's debug form under
// the leader; "NULL" for none. (Beside the transform entity's own printer.)
void debug_transform(TRANSFORM *t, FILE *fp);

// The reference text ("face 3", "face ****", with the address when "addr#ess_debug" is on),
// numbering the entity when add is 1. The text stays valid until the next call.
char const *format_pointer(ENTITY const *e, int add);
