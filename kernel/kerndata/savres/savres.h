#pragma once
// Saving a list of entities, with everything they reference, to a save file and restoring
// such a file into new entities; copying an entity graph in memory by the same scheme.
// All return TRUE on success; failures raise.

#include <stdio.h>

#include <vector>

#include "kernel/kerndata/data/entity_fwd.h"
#include "kernel/kerndata/savres/entity_array.h"
#include "kernel/kerndata/savres/file_info.h"

class BODY;
class ENTITY_LIST;
class FileInterface;

// ---- saving

int save_entity_list_on_file(FILE *fp, int text, ENTITY_LIST const &list);
int save_entity_list_on_file(FileInterface *file, ENTITY_LIST const &list);
// The core: history goes into the header, written receives every entity in record order,
// count the number of records.
int save_entity_list_on_file(FileInterface *file, ENTITY_LIST const &list, int history, ENTITY_LIST &written,
                             int &count);
int save_entity_on_file(FILE *fp, int text, ENTITY *entity);
int save_body_on_file(FILE *fp, int text, BODY *body);
// A new stream for fp in the form a save asks for; the caller deletes it.
FileInterface *get_savres_file_interface(FILE *fp, int text);

// ---- restoring

int restore_entity_list_from_file(FILE *fp, int text, ENTITY_LIST &list);
// Reads every single-entity unit of a list saved below 105, one after another; when one fails
// the units before it are lost too.
int restore_entity_list_from_file(FileInterface *file, ENTITY_LIST &list);
// With logging on but no current board the entities are made unrecorded, as with logging off.
int restore_entity_list_from_file(FileInterface *file, restore_data &data);
// Whether the last restore of an entity section passed over a history section it was not
// asked to read (skipped, or left unread after the counted records of a file of version 105 or
// 106, which holds one under a header flag of 0).
bool restore_passed_over_history();
// After the first unit of a file below 105 restored into first: every further unit, into the
// same list; when one fails, everything the units made goes, the first's too. first's array
// no longer holds what it made. Does nothing from 105 on.
int restore_later_old_units(FileInterface *file, restore_data &first);
int restore_some_entities(restore_data &data);
// From record first on. With out_of_model, the records it marks (a history's backups and lost
// entities) are fixed as a history's records are, counting no use of the geometry they name;
// the others as the entity section's, counting theirs.
void fix_entities_in_entity_array(ENTITY_ARRAY &array, int first, std::vector<char> const *out_of_model = nullptr);
ENTITY *restore_entity_from_file(FILE *fp, int text);
// The file's first top entity, which must be a body: UNKNOWN_TOP_ENTITY when the file gives no
// entity, SAVRES_NOT_BODY (with everything restored lost again) when it is another kind.
BODY *restore_body_from_file(FILE *fp, int text);
// The rest of a record of a kind this release does not know (its name read into name), read
// as kept data with logging off and dropped.
void skip_unknown_record(char *name);

// ---- copying

ENTITY *copy_entity_from_entity(ENTITY *entity);
// One entity's copy_data for a copy by the scheme of a save (list holds the scanned entities);
// a copy that fails half-way is freed here, once.
ENTITY *copy_entity_data(ENTITY *e, ENTITY_LIST &list);

// ---- versions and local brackets

// major 0 with minor -1: the current release. Refuses (BAD_SAVE_VERSION) what this release
// cannot write.
void set_save_file_version(int major, int minor);
// A text stream on fp made active for saving or restoring single objects.
void begin_local_savres(FILE *fp, int major, int minor);
void end_local_savres();

// Hooks of work that lands with later parts of the model: the wire conversion of files below
// version 107 (to the old form before a save, back after it, and on restore), and the radial
// order of coedges of files below version 105. Each does nothing while unset.
typedef void (*savres_list_hook)(ENTITY_LIST const &);
typedef void (*savres_entity_hook)(ENTITY *);
void set_savres_wire_hooks(savres_list_hook to_old, savres_list_hook back, savres_entity_hook on_restore);
// The wire hooks now set, so that a caller can put them back.
void get_savres_wire_hooks(savres_list_hook &to_old, savres_list_hook &back, savres_entity_hook &on_restore);
void set_savres_sort_coedges_hook(savres_entity_hook sort);

// ---- for the readers and writers of the save formats

// The active stream for a stretch; the previous one comes back when it ends, on every path.
class active_file_scope {
    FileInterface *previous_;

public:
    explicit active_file_scope(FileInterface *file);
    ~active_file_scope();
    active_file_scope(active_file_scope const &) = delete;
    active_file_scope &operator=(active_file_scope const &) = delete;
};
