#include "kernel/kerndata/savres/savres.h"

#include <locale.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <vector>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/data/pointer_io.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kerndata/savres/restore_checks.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/savres/savres_options.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/old_qbx_file.h"
#include "kernel/kernutil/fileio/qbx_file.h"
#include "kernel/kernutil/fileio/qtx_file.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/fileio/text_rules.h"
#include "kernel/kernutil/interrupt/version.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/kernutil/subtype/subtype_io_table.h"

namespace {

constexpr char end_marker[] = "End-of-OBRI-data";
constexpr char history_marker[] = "Begin-of-OBRI-History-Data";
constexpr char history_section_end[] = "End-of-OBRI-History-Section";
// Slots of a restore array whose header gives no count.
constexpr unsigned first_array_size = 128;
// Records are numbered in order: a sequence number this far beyond the highest one read is a
// damaged file, not a reason to allocate.
constexpr int max_sequence_jump = 1 << 20;
// A header's count sizes the array up to this; a larger one grows as records come.
constexpr unsigned max_first_slots = 1u << 16;

constinit savres_list_hook wires_to_old = nullptr;
constinit savres_list_hook wires_back = nullptr;
constinit savres_entity_hook wires_on_restore = nullptr;
constinit savres_entity_hook sort_coedges_hook = nullptr;

// The local stream of begin_local_savres.
constinit QtxFile *local_file = nullptr;

// Set when a restore passes over a history section its caller did not ask for, skipped or
// left unread after a counted entity section.
constinit bool passed_over_history = false;

int current_version() { return get_major_version() * 100 + get_minor_version(); }

bool tracing(unsigned level) { return savres_module_header.level >= level && debug_file_ptr; }

void trace_record(char const *what, int index, ENTITY const *e) {
    if (!tracing(DEBUG_DETAILS))
        return;
    obri_fprintf(debug_file_ptr, "%s %d (%s ", what, index, e->type_name());
    debug_pointer(e, debug_file_ptr);
    obri_fprintf(debug_file_ptr, ") written\n");
}

// The live entities of a list, in order.
void copy_live(ENTITY_LIST const &from, ENTITY_LIST &to) {
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = from.next_from(index, entry))
        to.add(e);
}

// Frees what a failed restore made: each entity once, through its creation bulletin when it
// has one, directly when it was made with the logging flag off. References still hold record
// indices, so nothing is followed.
void lose_restored_entities(restore_data &data) {
    ENTITY **ents = data.array.ents();
    int n = data.array.num_ents();
    for (int i = 0; i < n; ++i) {
        ENTITY *e = ents[i];
        if (e == nullptr)
            continue;
        ents[i] = nullptr;
        if (tracing(DEBUG_DETAILS))
            obri_fprintf(debug_file_ptr, "restore: losing %d-th item (%s) after error\n", i, e->type_name());
        data.list.remove(e);
        e->lose_restored();
    }
    data.array.lose_made_in_fix_up();
}

// The restored list's entities and everything they reach, into reached.
void reached_from_list(restore_data &data, ENTITY_LIST &reached) {
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = data.list.next_from(index, entry))
        reached.add(e);
    for (int i = 0; i < reached.count(); ++i)
        if (ENTITY *e = reached[i])
            e->restore_scan(reached);
}

// A save writes the entities of its list and what they reach, nothing else: a record that
// nothing restored names, reached from no entity of the list, is a damaged file (kept, it
// could never be deleted, and a use it holds on shared geometry would keep that alive too).
// The indices the fix-ups resolved answer first, from the listed records that are the list's
// still; only when they leave a record unreached do the scans decide.
void refuse_unreached_records(restore_data &data) {
    ENTITY_ARRAY &array = data.array;
    if (restore_version_number >= 107 && array.made_in_fix_up.empty()) {
        std::vector<int> from;
        ENTITY **ents = array.ents();
        for (int s : data.listed)
            if (s >= 0 && s < array.num_ents() && ents[s] != nullptr && data.list.lookup(ents[s]) >= 0)
                from.push_back(s);
        if (all_records_reached_by_index(array, from))
            return;
    }
    if (!all_records_reached(data.list, array.ents(), array.num_ents()))
        sys_error(BAD_ENTITY_ID);
}

// The records reached from no entity of the list go: those that only the history held, in a
// file with history restored without it, and those beyond the first record's reach in a file
// that leaves its list uncounted. Each record that goes on deletion is lost; the others
// (geometry, attributes, transforms) go with them through their uses and owners, or are lost
// themselves when no record names them.
void lose_unreached_records(restore_data &data) {
    ENTITY_LIST reached;
    reached_from_list(data, reached);
    ENTITY **ents = data.array.ents();
    int const n = data.array.num_ents();
    std::vector<ENTITY *> deletable, others;
    ENTITY_LIST with_deletable, named;
    for (int i = 0; i < n; ++i) {
        ENTITY *e = ents[i];
        if (e == nullptr || reached.lookup(e) >= 0)
            continue;
        (e->deletable() ? deletable : others).push_back(e);
    }
    if (deletable.empty() && others.empty())
        return;
    for (ENTITY *e : deletable)
        with_deletable.add(e);
    for (int i = 0; i < with_deletable.count(); ++i)
        if (ENTITY *e = with_deletable[i]; e != nullptr && reached.lookup(e) < 0)
            e->copy_scan(with_deletable);
    for (ENTITY *e : others) {
        ENTITY_LIST refs;
        e->copy_scan(refs);
        for (int i = 0; i < refs.count(); ++i)
            if (refs[i] != e)
                named.add(refs[i]);
    }
    // Decided before anything goes: what nothing holds (geometry no record uses, named only
    // through kept data) would not go with its namers.
    std::vector<ENTITY *> alone;
    for (ENTITY *e : others)
        if ((with_deletable.lookup(e) < 0 && named.lookup(e) < 0) || !e->held_by_others())
            alone.push_back(e);
    // The records leave the array before they are lost: a later failure frees nothing twice.
    for (int i = 0; i < n; ++i)
        if (ents[i] != nullptr && reached.lookup(ents[i]) < 0)
            ents[i] = nullptr;
    // The list's geometry is the caller's whatever its uses: an unreached record that used one
    // (a parameter curve of a listed curve) must not take it along with its last use. A use is
    // held on each for the span of the losses and given back uncounted.
    std::vector<ENTITY *> held_geometry;
    auto use = [](ENTITY *e, bool add) {
        if (is_APOINT(e))
            add ? static_cast<APOINT *>(e)->add() : static_cast<APOINT *>(e)->remove(0);
        else if (is_CURVE(e))
            add ? static_cast<CURVE *>(e)->add() : static_cast<CURVE *>(e)->remove(0);
        else if (is_SURFACE(e))
            add ? static_cast<SURFACE *>(e)->add() : static_cast<SURFACE *>(e)->remove(0);
        else if (is_PCURVE(e))
            add ? static_cast<PCURVE *>(e)->add() : static_cast<PCURVE *>(e)->remove(0);
    };
    for (int i = 0; i < reached.count(); ++i)
        if (ENTITY *e = reached[i]; e != nullptr && e != LIST_ENTRY_DELETED) {
            use(e, true);
            held_geometry.push_back(e);
        }
    struct give_back {
        std::vector<ENTITY *> &held;
        decltype(use) &uses;
        ~give_back() {
            for (ENTITY *e : held)
                uses(e, false);
        }
    } given_back{held_geometry, use};
    // Each loss takes its entity off the pending list (as at the end of history): what is
    // still there after the losses above was named only through data kept unread, by no owner,
    // and goes now; geometry still in use goes with its last use.
    ENTITY_LIST pending;
    for (ENTITY *e : deletable)
        pending.add(e);
    for (ENTITY *e : others)
        pending.add(e);
    struct pending_scope {
        ENTITY_LIST *was = active_entities;
        explicit pending_scope(ENTITY_LIST *l) { active_entities = l; }
        ~pending_scope() { active_entities = was; }
    } tracking(&pending);
    for (ENTITY *e : deletable)
        if (pending.lookup(e) >= 0)
            e->lose();
    for (ENTITY *e : alone)
        if (pending.lookup(e) >= 0)
            e->lose();
    auto counted = [](ENTITY const *e) { return is_APOINT(e) || is_CURVE(e) || is_SURFACE(e) || is_PCURVE(e); };
    for (bool lost = true; lost;) {
        lost = false;
        for (int i = 0; i < pending.count(); ++i) {
            ENTITY *e = pending[i];
            if (e == nullptr || e == LIST_ENTRY_DELETED || (counted(e) && e->held_by_others()))
                continue;
            e->lose();
            lost = true;
        }
    }
}

// The registrations that whole type names resolved to in this restore: a file names a few
// kinds over and over. Only whole matches are kept (the name then reads back empty), and only
// while the lookup traces nothing.
struct resolved_name {
    char name[64];
    size_t length;  // of the name, so that most slots are passed by without a comparison
    uint64_t head;  // its first eight bytes, zero-padded: most names are no longer
    uint64_t tail;  // its last eight bytes, for a name of nine to sixteen
    restore_def const *def;
};
constexpr int resolved_slots = 32;
constinit resolved_name resolved[resolved_slots] = {};
constinit int resolved_count = 0;
// The slot of a name by its length and first bytes (the slot's number plus one, 0 for none):
// the first name kept of each such key; any other is found by the walk over the slots.
constexpr int resolved_keys = 64;
constinit unsigned char resolved_at[resolved_keys] = {};

void forget_resolved_names() {
    resolved_count = 0;
    memset(resolved_at, 0, sizeof resolved_at);
}

// The first eight bytes of a name of n bytes, zero-padded: one load, or the few bytes of a
// short name gathered in a register (a short copy to memory read back whole would stall).
uint64_t name_head(char const *name, size_t n) {
    uint64_t head = 0;
    if (n >= 8) {
        memcpy(&head, name, 8);
        return head;
    }
    // Overlapping loads: the bytes loaded twice are the same bytes in the same places.
    auto byte = [name](size_t i) { return (uint64_t)(unsigned char)name[i] << (8 * i); };
    if (n >= 4) {
        uint32_t low, high;
        memcpy(&low, name, 4);
        memcpy(&high, name + n - 4, 4);
        return (uint64_t)low | (uint64_t)high << (8 * (n - 4));
    }
    if (n > 0)
        head = byte(0) | byte(n / 2) | byte(n - 1);
    return head;
}

unsigned name_key(uint64_t head, size_t n) {
    return (unsigned)(((head ^ n) * 0x9E3779B97F4A7C15ull) >> 58) & (resolved_keys - 1);
}

// The last eight bytes of a name of nine to sixteen (with the head they cover it whole).
uint64_t name_tail(char const *name, size_t n) {
    uint64_t tail = 0;
    if (n > 8 && n <= 16)
        memcpy(&tail, name + n - 8, 8);
    return tail;
}

bool same_name(resolved_name const &r, char const *name, size_t n, uint64_t head) {
    if (r.length != n || r.head != head)
        return false;
    if (n <= 8)
        return true;
    if (n <= 16)
        return r.tail == name_tail(name, n);
    return memcmp(r.name + 8, name + 8, n - 8) == 0;
}

restore_def const *find_restore_def_resolved(char *name) {
    bool const quiet = !tracing(DEBUG_DETAILS);
    size_t const n = strlen(name);
    uint64_t const head = name_head(name, n < sizeof resolved[0].name ? n : 0);
    unsigned const key = name_key(head, n);
    if (quiet && n < sizeof resolved[0].name) {
        int found = resolved_at[key] - 1;
        if (found < 0 || !same_name(resolved[found], name, n, head)) {
            found = -1;
            for (int i = 0; i < resolved_count; ++i)
                if (same_name(resolved[i], name, n, head)) {
                    found = i;
                    break;
                }
        }
        if (found >= 0) {
            name[0] = '\0';
            return resolved[found].def;
        }
    }
    char whole[sizeof resolved[0].name];
    if (n < sizeof whole)
        memcpy(whole, name, n + 1);
    restore_def const *r = find_restore_def(name);
    if (r && name[0] == '\0' && quiet && n < sizeof whole && resolved_count < resolved_slots) {
        resolved_name &slot = resolved[resolved_count];
        memcpy(slot.name, whole, n + 1);
        slot.length = n;
        slot.head = head;
        slot.tail = name_tail(whole, n);
        slot.def = r;
        if (resolved_at[key] == 0)
            resolved_at[key] = (unsigned char)(resolved_count + 1);
        ++resolved_count;
    }
    return r;
}

// Reads one record whose type name has been read; code becomes UNKNOWN_SUBTYPE or
// UNKNOWN_ENTITY when part or all of the name is not registered. What the reader made is
// noted by the open entity scope, whose trap frees it when the record fails half-way.
ENTITY *read_record(char *name, int &code) {
    ENTITY *e = nullptr;
    code = 0;
    restore_def const *r = find_restore_def_resolved(name);
    if (r) {
        e = r->restore_function()();
        if (name[0] != '\0')
            code = UNKNOWN_SUBTYPE;
    } else {
        e = new ENTITY;
        e->restore_common();
        code = UNKNOWN_ENTITY;
    }
    e->restore_end(name);
    return e;
}

// Whether the next name is the start of a history section; the stream is left where it was
// when it is not (a counted file may end without any further item), or always with peek.
bool history_section_follows(bool peek = false) {
    long const mark = set_savres_file_mark();
    char name[64];
    bool found = false;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        found = read_id(name, sizeof name) > 0 && strcmp(name, history_marker) == 0;
    EXCEPTION_CATCH(false)
        found = false;
    EXCEPTION_END_NO_RESIGNAL
    }
    if (!found || peek)
        rewind_savres_file(mark);
    return found;
}

// Reads the records of a history section that the caller does not restore, and drops them.
void skip_history_section() {
    logging_off_scope quiet;
    char name[256];
    for (;;) {
        read_id(name, sizeof name);
        if (strcmp(name, end_marker) == 0)
            return;
        if (strcmp(name, history_section_end) == 0)
            continue;
        // Kept as plain data whatever its type, and dropped.
        skip_unknown_record(name);
    }
}

}  // namespace

void set_savres_wire_hooks(savres_list_hook to_old, savres_list_hook back, savres_entity_hook on_restore) {
    wires_to_old = to_old;
    wires_back = back;
    wires_on_restore = on_restore;
}

void get_savres_wire_hooks(savres_list_hook &to_old, savres_list_hook &back, savres_entity_hook &on_restore) {
    to_old = wires_to_old;
    back = wires_back;
    on_restore = wires_on_restore;
}

void set_savres_sort_coedges_hook(savres_entity_hook sort) { sort_coedges_hook = sort; }

// ---- versions

void set_save_file_version(int major, int minor) {
    int cur_major = get_major_version();
    int cur_minor = get_minor_version();
    if (major == 0 && minor == -1) {
        save_major_version = cur_major;
        save_minor_version = cur_minor;
        save_version_number = cur_major * 100 + cur_minor;
        return;
    }
    // A minor of 100 or more would spell another major's version.
    if (major < 1 || major > cur_major || minor < 0 || minor >= 100 || (major == 1 && minor > 8) ||
        (major == cur_major && minor > cur_minor)) {
        sys_error(BAD_SAVE_VERSION);
        return;
    }
    save_major_version = major;
    save_minor_version = minor;
    save_version_number = major * 100 + minor;
}

// ---- saving

FileInterface *get_savres_file_interface(FILE *fp, int text) {
    if (text)
        return new QtxFile(fp);
    if ((save_major_version > 0 && save_version_number < 106) || save_old_qbx_option.on()) {
        if (tracing(DEBUG_CALLS))
            obri_fprintf(debug_file_ptr, "Writing old style binary file\nsave_version_number = %d\n",
                         save_version_number);
        return new OldQbxFile(fp);
    }
    if (tracing(DEBUG_CALLS))
        obri_fprintf(debug_file_ptr, "Writing new style binary file\n");
    return new QbxFile(fp);
}

int save_entity_list_on_file(FileInterface *file, ENTITY_LIST const &list, int history, ENTITY_LIST &written,
                             int &count) {
    int result = 1;
    EXCEPTION_BEGIN
        locale_scope locale;
        active_file_scope active(file);
        bool converted = false;
    EXCEPTION_TRY
        locale.set("C", BAD_RESTORE_LOCALE);
        if (save_major_version <= 0)
            set_save_file_version(0, -1);
        int const version = save_version_number;
        if (version < 107) {
            if (wires_to_old)
                wires_to_old(list);
            converted = true;
        }
        ENTITY_LIST live;
        copy_live(list, live);
        if (version < 105 && live.count() > 1) {
            sys_warning(MULTIPLE_ENT);
            count = 0;
            for (int i = 0; i < live.count() && result; ++i) {
                ENTITY_LIST one;
                one.add(live[i]);
                result = save_entity_list_on_file(file, one);
                written.add(live[i]);
            }
        } else {
            long const mark = set_savres_file_mark();
            int const entities = version >= 105 ? live.count() : 0;
            write_header(version, 0, entities, version >= 107 ? history : 0);
            if (version >= 200)
                save_file_info().save();
            copy_live(live, written);
            // Only added to and looked up here: its entries need no hash chains.
            if (written.count() > 0)
                written.defer_chains();
            bool const numbered = sequence_save_files_option.on() != 0;
            // The list grows as records reference entities not yet written.
            for (int i = 0; i < written.count(); ++i) {
                // The next record's entity is asked for while this one is written, so that
                // its memory is on the way when its turn comes.
                if (i + 4 < written.count())
                    __builtin_prefetch(written[i + 4]);
                ENTITY *e = written[i];
                if (numbered)
                    write_sequence(i);
                e->save(written);
                trace_record("entity", i, e);
            }
            count = written.count();
            if (tracing(DEBUG_CALLS))
                obri_fprintf(debug_file_ptr, "Save_entity_list: list made with %d entries\n", count);
            if (save_entity_count_option.on() || version < 106) {
                long const end = set_savres_file_mark();
                rewind_savres_file(mark);
                write_header(version, count, entities, 0);
                rewind_savres_file(end);
            }
        }
    EXCEPTION_CATCH(true)
        // Back to the current form on every path, before an error goes on.
        if (converted && wires_back)
            wires_back(list);
    EXCEPTION_END
    return result;
}

int save_entity_list_on_file(FileInterface *file, ENTITY_LIST const &list) {
    empty_subtype_io_table();
    ENTITY_LIST written;
    int count = 0;
    int result;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        result = save_entity_list_on_file(file, list, 0, written, count);
        if (result && save_version_number >= 106 && !save_entity_count_option.on()) {
            active_file_scope active(file);
            write_id(end_marker);
        }
    EXCEPTION_CATCH(true)
        empty_subtype_io_table();
    EXCEPTION_END
    return result;
}

int save_entity_list_on_file(FILE *fp, int text, ENTITY_LIST const &list) {
    FileInterface *file = get_savres_file_interface(fp, text);
    int result = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        result = save_entity_list_on_file(file, list);
    EXCEPTION_CATCH(true)
        delete file;
    EXCEPTION_END
    return result;
}

int save_entity_on_file(FILE *fp, int text, ENTITY *entity) {
    ENTITY_LIST list;
    list.add(entity);
    return save_entity_list_on_file(fp, text, list);
}

int save_body_on_file(FILE *fp, int text, BODY *body) { return save_entity_on_file(fp, text, body); }

// ---- restoring

active_file_scope::active_file_scope(FileInterface *file) : previous_(get_savres_file()) { set_savres_file(file); }

active_file_scope::~active_file_scope() { set_savres_file(previous_); }

void skip_unknown_record(char *name) {
    logging_off_scope quiet;
    ENTITY *e = nullptr;
    EXCEPTION_BEGIN
        newest_entity_scope made;
    EXCEPTION_TRY
        e = new ENTITY;
        e->restore_end(name);
    EXCEPTION_CATCH(true)
        made.lose_if_failed(error_no);
    EXCEPTION_END
    e->lose_restored();
}

namespace {

// The record loop of restore_some_entities, inside its trap: made notes the entity of the record
// being read, and forgets it once the array holds it.
int read_records(restore_data &data, newest_entity_scope &made) {
    ENTITY_ARRAY &array = data.array;
    char name[256];
    for (;;) {
        // The stream's own answers, as read_sequence and read_id give them, asked once a record.
        int seq = ActiveFile ? ActiveFile->read_sequence() : -1;
        if (seq >= 0) {
            // A counted file numbers its records below its count.
            if (data.records > 0 && seq >= data.records) {
                sys_error(BAD_ENTITY_ID);
                return 0;
            }
            data.current = seq;
        }
        // In 64 bits: the highest starts at -1 and a number may be near INT_MAX. However
        // large the header's count, the array stays within a small multiple of the records
        // actually read.
        long long const at = data.current;
        if (at - (long long)data.highest > max_sequence_jump ||
            at >= 2 * (long long)data.read + (long long)first_array_size) {
            sys_error(BAD_ENTITY_ID);
            return 0;
        }
        if (data.records > 0 && data.current >= data.records) {
            data.stopped = data.current;
            // A counted file saved with history counts only its entity section: a restore with
            // history reads on when the section follows.
            if (data.history && history_section_follows())
                data.history = 1;
            else if (data.history)
                data.history = 0;
            else if (restore_version_number == 105 || restore_version_number == 106)
                // Those versions' headers do not say whether a history follows.
                passed_over_history = history_section_follows(true);
            return 1;
        }
        while ((unsigned)data.current >= array.size()) {
            unsigned const before = array.size();
            array.extend(before ? before : first_array_size);
            if (array.size() == before)
                return 0;
        }
        ENTITY *&slot = array[data.current];
        bool const in_fixed_pass = data.current < data.fixed;
        if (data.current > data.highest) {
            data.highest = data.current;
        } else if (slot != nullptr && !in_fixed_pass) {
            obri_fprintf(stderr, "More than one ENTITY with sequence number %d\n", data.current);
            // The later record wins; the earlier one is referenced by nothing yet.
            ENTITY *earlier = slot;
            slot = nullptr;
            if (data.list.lookup(earlier) >= 0) {
                data.list.remove(earlier);
                data.list_gap = true;
                ++data.owed;
            }
            earlier->lose_restored();
        }
        if (FileInterface *const now = ActiveFile)
            now->read_id(name, sizeof name);
        // The two markers are told from a record's name by its first letter mostly.
        if (data.records <= 0 && name[0] == end_marker[0] && strcmp(name, end_marker) == 0) {
            data.stopped = data.current;
            data.history = 0;
            return 1;
        }
        if (name[0] == history_marker[0] && strcmp(name, history_marker) == 0) {
            data.stopped = data.current;
            data.history = 1;
            return 1;
        }
        if (in_fixed_pass) {
            sys_error(BAD_ENTITY_ID);
            return 0;
        }
        int code = 0;
        ENTITY *e = read_record(name, code);
        // An interrupt pending at the end of a record loses the record, as an error would.
        if (obri_interrupted())
            sys_error(0);
        ++data.read;
        // The slot asked for above: within the array, which never shrinks, and the highest
        // index raised to it already.
        array.store(data.current, e, &typeid(*e));
        made.forget();
        if (data.owed > 0) {
            data.list.add(e);
            data.listed.push_back(data.current);
            --data.owed;
        }
        ++data.current;
        if (code) {
            if (get_savres_file()->unknown_types_ok())
                sys_warning(code);
            else
                sys_error(code);
        }
    }
}

}  // namespace

// One trap for the whole loop rather than one per record: a record that fails (or ends with an
// interrupt pending) loses what its reader made, and the error goes on; an interrupt pending
// after the last record is left to the caller's trap.
int restore_some_entities(restore_data &data) {
    int result = 0;
    EXCEPTION_BEGIN
        newest_entity_scope made;
    EXCEPTION_TRY
        result = read_records(data, made);
    EXCEPTION_CATCH(false)
        made.lose_if_failed(error_no);
    EXCEPTION_END_NO_RESIGNAL
        if (error_no != 0)
            sys_error(error_no);
    }
    return result;
}

namespace {
constinit ENTITY_ARRAY *fixing = nullptr;
}  // namespace

void note_made_in_fix_up(ENTITY *e) {
    if (fixing != nullptr && e != nullptr)
        fixing->made_in_fix_up.push_back(e);
}

void fix_entities_in_entity_array(ENTITY_ARRAY &array, int first, std::vector<char> const *out_of_model) {
    int const n = array.num_ents();
    ENTITY **ents = array.ents();
    struct fixing_scope {
        ENTITY_ARRAY *was = fixing;
        explicit fixing_scope(ENTITY_ARRAY *a) { fixing = a; }
        ~fixing_scope() { fixing = was; }
    } noting(&array);
    // A reference beyond the records read is a damaged file.
    read_array_bound_scope bound(n);
    // The fix-up of the whole array notes the indices each record resolves, for the reach check;
    // those of a record whose class is not followed, or that keeps data of a later version
    // (which a scan reads otherwise), are dropped.
    bool const whole = first <= 0;
    noted_slots noted(whole ? ents : nullptr);
    struct noting_scope {
        noted_slots *was = noting_slots;
        explicit noting_scope(noted_slots *now) { noting_slots = now; }
        ~noting_scope() { noting_slots = was; }
    } noting_refs(whole ? &noted : nullptr);
    // The class tests of the whole array's fix-up answer from the types the record loop stored.
    known_record_types const types{ents, array.types()};
    struct types_scope {
        known_record_types const *was = record_types;
        explicit types_scope(known_record_types const *now) { record_types = now; }
        ~types_scope() { record_types = was; }
    } typing(whole && ents != nullptr ? &types : nullptr);
    struct counting_scope {
        int was = restoring_history;
        ~counting_scope() { restoring_history = was; }
    } counting;
    if (whole)
        forget_class_answers();
    std::vector<int> &from = array.resolved_from;
    from.clear();
    array.resolved.clear();
    if (whole) {
        try {
            from.assign((size_t)n + 1, 0);
        } catch (std::bad_alloc const &) {
            noted.ents = nullptr;
        }
    }
    for (int i = first < 0 ? 0 : first; i < n; ++i) {
        if (i + 4 < n)
            __builtin_prefetch(ents[i + 4]);
        ENTITY *e = ents[i];
        if (e != nullptr) {
            size_t const before = noted.count;
            if (out_of_model != nullptr)
                restoring_history = (size_t)i < out_of_model->size() && (*out_of_model)[(size_t)i] ? 1 : 0;
            e->fix_pointers(ents);
            if (noted.ents != nullptr && (e->unknown_text() != nullptr || !followed_class(e)))
                noted.count = before;
            if (tracing(DEBUG_DETAILS))
                obri_fprintf(debug_file_ptr, "restore: pointers fixed for %d-th item (%s)\n", i, e->type_name());
        }
        if (noted.ents != nullptr)
            from[(size_t)i + 1] = (int)noted.count;
    }
    // Kept only whole: without them the reach check scans.
    if (noted.ents != nullptr) {
        try {
            array.resolved.assign(noted.at, noted.at + noted.count);
        } catch (std::bad_alloc const &) {
            from.clear();
        }
    } else {
        from.clear();
    }
    // Before anything walks what was made: the records of the history section are backups,
    // which the roll checks itself.
    if (first <= 0) {
        if (restored_structure_check check = get_restored_structure_check())
            check(ents, n);
        run_restored_records_checks(ents, n);
    }
    if (restore_version_number < 105 && sort_coedges_hook) {
        for (int i = first < 0 ? 0 : first; i < n; ++i)
            if (ents[i])
                sort_coedges_hook(ents[i]);
    }
}

bool restore_passed_over_history() { return passed_over_history; }

int restore_entity_list_from_file(FileInterface *file, restore_data &data) {
    empty_subtype_io_table();
    forget_resolved_names();
    passed_over_history = false;
    // The records of a history section refer to subtype objects of the entity section by
    // their table index: a caller that reads the section empties the table after it.
    bool const section_reader = data.history != 0;
    int result = 1;
    // Set after the trap's mark: volatile, so that a jump back sees it.
    volatile bool skip_failure_loses = false;
    EXCEPTION_BEGIN
        locale_scope locale;
        active_file_scope active(file);
        logging_off_scope *unrecorded = nullptr;
    EXCEPTION_TRY
        // With logging on but no board to record in (as right after note_state), the restored
        // entities are made unrecorded, as with logging off, so that no backup on the way
        // raises NO_CUR_BB.
        if (logging_opt_on() && current_bb() == nullptr)
            unrecorded = new logging_off_scope;
        locale.set(restore_locale_option.string(), BAD_RESTORE_LOCALE);
        int version = 0, records = 0, entities = 0, history = 0;
        if (!read_header(version, records, entities, history) || (records == 0 && version < 106)) {
            result = 0;
        } else {
            if (tracing(DEBUG_DETAILS))
                obri_fprintf(debug_file_ptr, "Restoring entity saved by Obri version %d.%d\n", version / 100,
                             version % 100);
            if (version >= 200)
                restored_file_info().restore(version);
            else
                restored_file_info().reset();
            // Whether the header counts the list's entities (a file before 107 may not).
            bool const counted_list = entities > 0;
            if (entities <= 0 && version < 107)
                entities = 1;
            if (version > current_version()) {
                sys_error(LATER_VERSION);
            } else if (version < current_version()) {
                sys_warning(EARLIER_VERSION);
            }
            restore_version_number = version;
            restore_major_version = version / 100;
            restore_minor_version = version % 100;
            data.records = records > 0 ? records : 0;
            data.owed = entities > 0 ? entities : 0;
            bool const caller_history = data.history != 0;
            bool const with_history = (history & 1) && caller_history;
            unsigned const slots = records <= 0                         ? first_array_size
                                   : (unsigned)records < max_first_slots ? (unsigned)records
                                                                         : max_first_slots;
            data.array.extend(slots);
            data.current = 0;
            data.highest = -1;
            if (tracing(DEBUG_DETAILS))
                obri_fprintf(debug_file_ptr, "Highest entity number %d\n", records - 1);
            EXCEPTION_BEGIN
                logging_off_scope *quiet = nullptr;
            EXCEPTION_TRY
                if (with_history)
                    quiet = new logging_off_scope;
                restore_some_entities(data);
                fix_entities_in_entity_array(data.array, 0);
                // When a history section follows, its bulletins hold entities too: it checks
                // them itself. A header without an entity count gives the list its first
                // record only: what that does not reach is no part of the list and goes (kept,
                // nothing could ever delete it).
                if (data.history == 0 && (counted_list || version >= 107))
                    refuse_unreached_records(data);
                else if (data.history == 0)
                    lose_unreached_records(data);
            EXCEPTION_CATCH(true)
                delete quiet;
                if (error_no != 0)
                    lose_restored_entities(data);
            EXCEPTION_END
            if (data.history == 0 && convert_on_restore_option.on() && wires_on_restore) {
                int index = -1;
                void *entry = nullptr;
                while (ENTITY *e = data.list.next_from(index, entry))
                    wires_on_restore(e);
            }
            // Records of a history section that the caller did not ask for.
            if (data.history && !caller_history) {
                passed_over_history = true;
                skip_failure_loses = true;
                skip_history_section();
                lose_unreached_records(data);
            }
        }
    EXCEPTION_CATCH(true)
        delete unrecorded;
        // The entity section restored, the rest of the file did not: what was made goes and the
        // caller's list is left as it was (the api frame's roll would free it under the list).
        if (error_no != 0 && skip_failure_loses)
            lose_restored_entities(data);
        if (!section_reader)
            empty_subtype_io_table();
    EXCEPTION_END
    // Callers walk the list by index: the place a replaced record left is closed.
    if (data.list_gap) {
        std::vector<ENTITY *> kept;
        int index = -1;
        void *entry = nullptr;
        while (ENTITY *e = data.list.next_from(index, entry))
            kept.push_back(e);
        data.list.clear();
        for (ENTITY *e : kept)
            data.list.add(e);
        data.list_gap = false;
    }
    return result;
}

namespace {

// Whether another single-entity unit of a file saved below 105 follows: a header of the same
// version with a record count and neither entity count nor history flag, as such a save
// writes them. The stream is left where it was.
bool next_old_unit_follows(FileInterface *file, int version) {
    active_file_scope active(file);
    long const mark = set_savres_file_mark();
    int v = 0, records = 0, entities = 0, history = 0;
    bool const found = read_header(v, records, entities, history) && v == version && records > 0 &&
                       entities == 0 && history == 0;
    rewind_savres_file(mark);
    return found;
}

// Whether data follows the last unit that is neither white space of the text form, nor the end
// marker, nor the header of another save (a caller may read several saves from one stream).
// The stream is left where it was.
bool data_after_units(FileInterface *file) {
    active_file_scope active(file);
    long const mark = set_savres_file_mark();
    int v = 0, records = 0, entities = 0, history = 0;
    bool left = false;
    // The old binary form's header is any 16 bytes: only a version this release reads is one.
    if (!read_header(v, records, entities, history) || v < 100 || v > current_version() || records < 0 ||
        entities < 0 || history < 0) {
        rewind_savres_file(mark);
        bool const text = dynamic_cast<QtxFile *>(file) != nullptr;
        bool marker = false;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            char name[sizeof end_marker + 1];
            name[0] = 0;
            file->read_id(name, sizeof name);
            marker = strcmp(name, end_marker) == 0;
        EXCEPTION_CATCH(false)
        EXCEPTION_END_NO_RESIGNAL
        }
        rewind_savres_file(mark);
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            // The end of the file raises.
            for (; !marker;) {
                char const c = file->read_char();
                if (!text || !is_text_space((unsigned char)c)) {
                    left = true;
                    break;
                }
            }
        EXCEPTION_CATCH(false)
        EXCEPTION_END_NO_RESIGNAL
        }
    }
    rewind_savres_file(mark);
    return left;
}

// The entities a restore made, fixed or not, lost again when a later unit of the file fails.
void lose_units(ENTITY_LIST &made, ENTITY_LIST &list) {
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = made.next_from(index, entry)) {
        list.remove(e);
        e->lose_restored();
    }
}

void note_made(ENTITY_ARRAY const &array, ENTITY_LIST &made) {
    ENTITY **ents = array.ents();
    for (int i = 0; i < array.num_ents(); ++i)
        if (ents[i])
            made.add(ents[i]);
    for (ENTITY *e : array.made_in_fix_up)
        made.add(e);
}

}  // namespace

int restore_later_old_units(FileInterface *file, restore_data &first) {
    int const version = restore_version_number;
    if (version >= 105)
        return 1;
    ENTITY_LIST &list = first.list;
    // What the first unit made passes to made: a failing later unit loses it with its own.
    ENTITY_LIST made;
    note_made(first.array, made);
    ENTITY **ents = first.array.ents();
    for (int i = 0; i < first.array.num_ents(); ++i)
        ents[i] = nullptr;
    first.array.made_in_fix_up.clear();
    int result = 1;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        while (result && next_old_unit_follows(file, version)) {
            restore_data data(list);
            result = restore_entity_list_from_file(file, data);
            note_made(data.array, made);
        }
        // A unit whose reader stopped short leaves data that is no unit: the file was not
        // read as it was written.
        if (result && data_after_units(file))
            sys_error(BAD_ENTITY_ID);
    EXCEPTION_CATCH(false)
        // The units read before are lost with the failing one's.
        lose_units(made, list);
    EXCEPTION_END
    return result;
}

int restore_entity_list_from_file(FileInterface *file, ENTITY_LIST &list) {
    restore_data data(list);
    int const result = restore_entity_list_from_file(file, data);
    // Below 105 a list is saved as one single-entity unit per entity, one after another on the
    // stream: each further unit gives the caller its entity too.
    if (!result)
        return result;
    return restore_later_old_units(file, data);
}

int restore_entity_list_from_file(FILE *fp, int text, ENTITY_LIST &list) {
    if (tracing(DEBUG_CALLS))
        obri_fprintf(debug_file_ptr, "Restore_entity_list_from_file: file mode is %s\n", text ? "text" : "binary");
    if (text) {
        QtxFile file(fp);
        return restore_entity_list_from_file(&file, list);
    }
    int result;
    {
        QbxFile file(fp);
        result = restore_entity_list_from_file(&file, list);
    }
    if (!result) {
        // No tagged header: the same stream, read as the old binary form.
        OldQbxFile old(fp);
        result = restore_entity_list_from_file(&old, list);
    }
    return result;
}

ENTITY *restore_entity_from_file(FILE *fp, int text) {
    ENTITY_LIST list;
    if (!restore_entity_list_from_file(fp, text, list))
        return nullptr;
    int index = -1;
    void *entry = nullptr;
    ENTITY *first = list.next_from(index, entry);
    if (first && list.next_from(index, entry))
        sys_warning(TOO_MANY_ENTS);
    return first;
}

namespace {

// Loses what a restore handed over: the top entities and everything they reach, which is every
// record the restore kept (it refuses or loses the records that nothing reaches). Each goes
// once, as after a failed restore, so that the model is as it was before the restore.
void lose_restored_list(ENTITY_LIST &list) {
    ENTITY_LIST reached;
    copy_live(list, reached);
    for (int i = 0; i < reached.count(); ++i)
        if (ENTITY *e = reached[i])
            e->restore_scan(reached);
    int index = -1;
    void *entry = nullptr;
    std::vector<ENTITY *> all;
    while (ENTITY *e = reached.next_from(index, entry))
        all.push_back(e);
    list.clear();
    for (ENTITY *e : all)
        e->lose_restored();
}

}  // namespace

BODY *restore_body_from_file(FILE *fp, int text) {
    ENTITY_LIST list;
    if (!restore_entity_list_from_file(fp, text, list))
        list.clear();
    int index = -1;
    void *entry = nullptr;
    ENTITY *first = list.next_from(index, entry);
    if (first == nullptr) {
        sys_error(UNKNOWN_TOP_ENTITY);
        return nullptr;
    }
    if (first->identity() != BODY_TYPE) {
        // Refused: nothing of the file stays in the model.
        lose_restored_list(list);
        sys_error(SAVRES_NOT_BODY);
        return nullptr;
    }
    if (list.next_from(index, entry))
        sys_warning(TOO_MANY_ENTS);
    return static_cast<BODY *>(first);
}

// ---- copying

ENTITY *copy_entity_data(ENTITY *e, ENTITY_LIST &list) {
    ENTITY *copy = nullptr;
    EXCEPTION_BEGIN
        newest_entity_scope made;
    EXCEPTION_TRY
        copy = e->copy_data(list);
    EXCEPTION_CATCH(true)
        made.lose_if_failed(error_no);
    EXCEPTION_END
    return copy;
}

ENTITY *copy_entity_from_entity(ENTITY *entity) {
    if (entity == nullptr)
        return nullptr;
    restore_version_number = current_version();
    restore_major_version = get_major_version();
    restore_minor_version = get_minor_version();
    ENTITY *first = nullptr;
    EXCEPTION_BEGIN
        ENTITY_LIST list;
        ENTITY_ARRAY array;
        logging_off_scope *unrecorded = nullptr;
    EXCEPTION_TRY
        // As for a restore: with logging on but no board to record in, the copies are made
        // unrecorded, so that no creation bulletin raises NO_CUR_BB.
        if (logging_opt_on() && current_bb() == nullptr)
            unrecorded = new logging_off_scope;
        list.add(entity);
        for (int i = 0; i < list.count(); ++i) {
            ENTITY *e = list[i];
            if (tracing(DEBUG_DETAILS))
                obri_fprintf(debug_file_ptr, "copy_entity: scan entity %d (%s)\n", i, e->type_name());
            e->copy_scan(list);
        }
        int const n = list.count();
        if (tracing(DEBUG_CALLS))
            obri_fprintf(debug_file_ptr, "copy_entity: list made with %d entries\n", n);
        array.extend((unsigned)n);
        for (int i = 0; i < n; ++i) {
            ENTITY *e = list[i];
            array[i] = copy_entity_data(e, list);
            if (tracing(DEBUG_DETAILS))
                obri_fprintf(debug_file_ptr, "copy_entity: new %s made for entity %d\n", e->type_name(), i);
        }
        ENTITY **ents = array.ents();
        for (int i = 0; i < n; ++i) {
            ents[i]->fix_pointers(ents);
            if (tracing(DEBUG_DETAILS))
                obri_fprintf(debug_file_ptr, "copy_entity: pointers fixed for %s entity %d\n", ents[i]->type_name(), i);
        }
        first = ents[0];
    EXCEPTION_CATCH(true)
        if (error_no != 0) {
            // Each copy made so far is freed once, before logging comes back on.
            ENTITY **ents = array.ents();
            for (int i = 0; i < array.num_ents(); ++i) {
                ENTITY *e = ents[i];
                ents[i] = nullptr;
                if (e)
                    e->lose_restored();
            }
            first = nullptr;
        }
        delete unrecorded;
    EXCEPTION_END
    return first;
}

// ---- local brackets

void begin_local_savres(FILE *fp, int major, int minor) {
    if (local_file) {
        if (get_savres_file() == local_file)
            set_savres_file(nullptr);
        delete local_file;
        local_file = nullptr;
    }
    if (major < 0 || minor < 0)
        set_save_file_version(0, -1);
    else
        set_save_file_version(major, minor);
    local_file = new QtxFile(fp);
    set_savres_file(local_file);
    restore_version_number = save_version_number;
    empty_subtype_io_table();
}

void end_local_savres() {
    empty_subtype_io_table();
    if (local_file == nullptr)
        return;
    // The active stream must not go on naming the deleted one.
    if (get_savres_file() == local_file)
        set_savres_file(nullptr);
    delete local_file;
    local_file = nullptr;
}
