/*
 * Holds the saved entity types as a tree of linked lists, a class's registration pointing to the
 * list of its subclasses, and resolves a saved type name by walking down it from the last part of
 * the name to the first. Registrations link themselves in as they are constructed;
 * find_restore_def returns one, and read_whole_record runs its reader and cleans up after a
 * failure.
 */
#include "kernel/kerndata/data/restore_def.h"

#include <string.h>

#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kerndata/savres/savres_options.h"
#include "kernel/kernutil/debug/debug.h"

constinit restore_def *ENTITY_subclasses = nullptr;

namespace {

constinit int type_counter = 0;

void trace_step(module_debug const *m, int depth, char const *part, bool found) {
    if (m && m->level >= DEBUG_DETAILS && debug_file_ptr)
        obri_fprintf(debug_file_ptr, "%*s\"%s\" %sfound\n", 2 * depth, "", part,
                     found ? "" : "not ");
}

restore_def const *find_in(restore_def const *from, char const *part) {
    for (; from; from = from->next())
        if (strcmp(from->name(), part) == 0)
            return from;
    return nullptr;
}

}  // namespace

restore_def::restore_def(restore_def *&head, char const *name, int &type,
                         entity_restore_function restore, restore_def *const *subclasses)
    : next_(head), head_(&head), name_(name), restore_(restore), subclasses_(subclasses),
      type_(++type_counter) {
    // The newest registration goes to the front, so of two with the same name the later made is
    // found first. Numbers start at 1.
    head = this;
    type = type_;
}

restore_def::restore_def(char const *name, int &type, entity_restore_function restore,
                         restore_def *const *subclasses)
    : restore_def(ENTITY_subclasses, name, type, restore, subclasses) {}

restore_def::~restore_def() {
    for (restore_def **link = head_; *link; link = &(*link)->next_) {
        if (*link == this) {
            *link = next_;
            break;
        }
    }
}

// The list head is read through a pointer at call time, since subclasses may register after their
// parent does.
restore_def *restore_def::get_sub_classes() const { return subclasses_ ? *subclasses_ : nullptr; }

int last_entity_type_code() { return type_counter; }

restore_def const *find_restore_def(char *name) {
    if (name == nullptr)
        return nullptr;
    // cut[k] is the position of the '-' cut before the part matched at depth k, matched[k]
    // the registration matched there.
    enum { max_depth = 64 };
    char *cut[max_depth];
    restore_def const *matched[max_depth];
    int depth = 0;
    restore_def const *start = ENTITY_subclasses;
    // The "savres" module by its own object: no search of the module list for every record.
    module_debug const *trace = &savres_module_header;
    // For "x-b-a" with b registered under a and x unknown, a and then b are matched and cut,
    // leaving "x". The search for x fails, no second b exists, and the answer is b with "x" left
    // in name. The buffer must be writable.
    for (;;) {
        char *dash = strrchr(name, '-');
        char *part = dash ? dash + 1 : name;
        restore_def const *r = find_in(start, part);
        trace_step(trace, depth, part, r != nullptr);
        if (r) {
            if (dash == nullptr) {
                name[0] = '\0';
                return r;
            }
            if (depth == max_depth)
                break;
            *dash = '\0';
            cut[depth] = dash;
            matched[depth] = r;
            ++depth;
            start = r->get_sub_classes();
            continue;
        }
        if (depth == 0)
            return nullptr;
        // Back up one level: try a later registration of the previous part.
        int d = depth - 1;
        *cut[d] = '-';
        // The part after cut[d] still ends at the cut made before it, or at the end of the name,
        // so it compares as a single part.
        restore_def const *again = find_in(matched[d]->next(), cut[d] + 1);
        trace_step(trace, d, cut[d] + 1, again != nullptr);
        *cut[d] = '\0';
        if (again) {
            matched[d] = again;
            start = again->get_sub_classes();
            continue;
        }
        // No alternative: the deepest match is the answer, the rest of the name unresolved.
        return matched[d];
    }
    return depth > 0 ? matched[depth - 1] : nullptr;
}

int find_entity_code(char *name) {
    restore_def const *r = find_restore_def(name);
    return r ? r->type() : -1;
}

ENTITY *read_whole_record(restore_def const *r) {
    ENTITY *made = nullptr;
    EXCEPTION_BEGIN
        newest_entity_scope scope;
    EXCEPTION_TRY
        made = r->restore_function()();
    // Entered with or without an error; error_no tells lose_if_failed which it was.
    EXCEPTION_CATCH(true)
        scope.lose_if_failed(error_no);
    EXCEPTION_END
    return made;
}
