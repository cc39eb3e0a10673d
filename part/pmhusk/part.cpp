#include "part/pmhusk/part.h"

#include <ctype.h>
#include <string.h>

#include <vector>

#include "kernel/geomhusk/check_outcome.h"
#include "kernel/geomhusk/del_entity.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_state.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kernapi/api/tolerance_compare.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "kernel/zk_husk/history/attrib_history.h"
#include "kernel/zk_husk/history/stream_finder.h"
#include "part/pmhusk/id_attrib.h"
#include "part/pmhusk/part_history.h"
#include "part/pmhusk/part_lookup.h"
#include "part/pmhusk/part_registry.h"
#include "part/pmhusk/pm_errmod.h"

bool rescalable(double from, double to) { return is_positive(from) && is_positive(to) && !is_equal(from, to); }

namespace {

struct units_name {
    double scale;
    char const *names[3];
    char const *reported;
};

// In the order names are tried and scales reported.
units_name const units_names[] = {
    {1.0, {"millimeters", "millimeter", "mm"}, "millimeters"},
    {10.0, {"centimeters", "centimeter", "cm"}, "centimeters"},
    {1000.0, {"meter", "meters", "m."}, "meters"},
    {25.4, {"inches", "inch", "in"}, "inches"},
    {304.79999999999995, {"feet", "ft", nullptr}, "feet"},
    {914.4, {"yards", "yard", "yd"}, "yards"},
};

}  // namespace

PART::PART(int register_part)
    : next_id(1), handle_(), name(nullptr), modified(0), flags(0), callbacks(), units_scale(1.0), save_scale(0),
      history_stream_(nullptr), streams(), entity_history_(0) {
    if (register_part)
        handle_ = register_part_in_registry(this);
}

PART::~PART() {
    // A deleted part is no longer the active one.
    if (ActivePart.held() == this)
        ActivePart.SetActivePart(nullptr);
    unregister_part_from_registry(this);
    delete[] name;
    name = nullptr;
    remove_history_stream();
}

void PART::add_entity(ENTITY *, unsigned long) {}

int PART::remove_id(unsigned long) { return 1; }

unsigned long PART::add(ENTITY *entity) {
    unsigned long number = 0;
    API_BEGIN
        number = add_in_frame(entity);
    API_END
    check_outcome(result);
    return number;
}

unsigned long PART::add_in_frame(ENTITY *entity) {
    if (entity == nullptr)
        return 0;
    ENTITY *const top = get_owner(entity);
    if (top != entity) {
        PART *const owners = get_part(top);
        if (owners != nullptr && owners != this)
            return 0;
        if (owners == nullptr)
            add(top);
    }
    if (entity_history_ && find_attrib(top, ATTRIB_HISTORY_TYPE) == nullptr) {
        auto *stream = new HISTORY_STREAM;
        new ATTRIB_HISTORY(top, stream);
        streams.add(stream);
    }
    bool renumber = true;
    ID_ATTRIB *id = find_ID_ATTRIB(entity);
    if (id == nullptr) {
        id = new ID_ATTRIB(entity, handle_);
    } else if (PART *const was = id->get_part(); was == this) {
        renumber = id->get_id() == 0;
    } else if (was != nullptr) {
        was->remove_id(id->get_id());
        id->set_part(handle_);
        if (rescalable(was->units_scale, units_scale))
            check_outcome(api_transform_entity(entity, scale_transf(was->units_scale / units_scale)));
    } else {
        id->set_part(handle_);
    }
    if (renumber)
        id->set_id(next_id++);
    unsigned long const number = id->get_id();
    if (number != 0) {
        add_entity(entity, number);
        modified = 1;
        send_entity_event(pm_add, entity, this);
    }
    return number;
}

void PART::update(ENTITY *entity) {
    ID_ATTRIB *id = find_ID_ATTRIB(entity);
    if (id == nullptr || id->get_part() != this)
        return;
    API_BEGIN
        id->update_revision();
        send_entity_event(pm_update, entity, this);
    API_END
    check_outcome(result);
}

int PART::remove(ENTITY *entity) {
    ID_ATTRIB *id = find_ID_ATTRIB(entity);
    if (id == nullptr || id->get_part() != this)
        return 0;
    // A body's transform of this part leaves with it: the part must not delete what the body,
    // now the caller's, holds.
    ID_ATTRIB *held = nullptr;
    if (is_BODY(entity))
        if (TRANSFORM *t = static_cast<BODY *>(entity)->transform())
            if (held = find_ID_ATTRIB(t); held != nullptr && held->get_part() != this)
                held = nullptr;
    API_BEGIN
        id->lose();
        if (held != nullptr)
            held->lose();
    API_END
    check_outcome(result);
    return 1;
}

int PART::count() {
    int n = 0;
    EXCEPTION_BEGIN
        ENTITY_LIST list;
    EXCEPTION_TRY
        get_entities(list, nullptr);
        n = list.count();
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return n;
}

int PART::is_empty() { return count() == 0; }

namespace {

// Everything the part's entities reach (their geometry and transforms too), as a finder maps
// it.
class reach_map : public StreamFinder {
public:
    HISTORY_STREAM *findStream(ENTITY *) override { return nullptr; }
};

reach_map const *clearing = nullptr;

int clearing_reaches(ENTITY const *e) { return clearing->findInStreamMap(const_cast<ENTITY *>(e)) != nullptr; }

// The part's transforms that a body out of the part holds: one added alone, whose body names
// it as its own; one a roll took out of it, its transform having joined apart, of the bodies in
// the model that the streams name.
void held_from_outside(PART *part, std::vector<HISTORY_STREAM *> const &streams, ENTITY_LIST &kept) {
    ENTITY_LIST members;
    part->get_entities(members, nullptr);
    bool any = false;
    for (int i = 0; i < members.count(); ++i)
        if (ENTITY *m = members[i]; is_TRANSFORM(m)) {
            any = true;
            // The body is compared, not followed: it may be gone, its transform never taken.
            ENTITY const *body = static_cast<TRANSFORM *>(m)->body();
            if (body != nullptr && members.lookup(const_cast<ENTITY *>(body)) < 0)
                kept.add(m);
        }
    if (!any)
        return;
    ENTITY_LIST seen;
    for (HISTORY_STREAM *stream : streams) {
        if (stream == nullptr || stream == (HISTORY_STREAM *)LIST_ENTRY_DELETED)
            continue;
        DELTA_STATE_LIST states;
        stream->list_delta_states(states);
        for (int i = 0; i < states.count(); ++i)
            if (DELTA_STATE *ds = states[i]; ds != nullptr && ds != LIST_ENTRY_DELETED)
                for (BULLETIN_BOARD *bb = ds->bb(); bb != nullptr; bb = bb->next())
                    for (BULLETIN *b = bb->start_bulletin(); b != nullptr; b = b->next())
                        // A bulletin's newer side is in the model.
                        if (ENTITY *e = b->new_entity_ptr(); e != nullptr && is_BODY(e) && seen.lookup(e) < 0) {
                            seen.add(e);
                            TRANSFORM *t = static_cast<BODY *>(e)->transform();
                            if (t != nullptr && members.lookup(e) < 0 && members.lookup(t) >= 0)
                                kept.add(t);
                        }
    }
}

}  // namespace

// Whether the default stream holds bulletins of the entities or of what they reach.
int PART::recorded_elsewhere(ENTITY_LIST const &tops) const {
    HISTORY_STREAM *def = get_default_stream();
    if (tops.count() == 0 || def == history_stream_)
        return 0;
    reach_map reach;
    for (int i = 0; i < tops.count(); ++i)
        reach.addToStreamMap(tops[i], def);
    ENTITY_LIST found;
    clearing = &reach;
    def->find_entities(clearing_reaches, found);
    clearing = nullptr;
    return found.count() > 0;
}

void PART::clear() {
    // A pending state that its streams refuse (a damaged history that never made an entity it
    // holds) stays noted in the default stream: the part's entities go all the same, their
    // deletions recorded beside it. Unbalanced states are the caller's error, and stop it.
    int closed = 0;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        close_open_states();
    EXCEPTION_CATCH(false)
        closed = error_no;
    EXCEPTION_END_NO_RESIGNAL
    }
    if (closed == PM_UNBALANCED_STATES)
        sys_error(closed);
    // Found while the history that names their users lasts; they leave the part, not the model.
    ENTITY_LIST kept;
    {
        std::vector<HISTORY_STREAM *> named{history_stream_, find_default_stream()};
        for (int i = 0; i < streams.count(); ++i)
            named.push_back(streams[i]);
        held_from_outside(this, named, kept);
    }
    if (history_stream_ != nullptr)
        delete_all_states(history_stream_);
    else if (!distributed_history())
        delete_all_states(nullptr);
    int const logging = logging_opt_on();
    EXCEPTION_BEGIN
        ENTITY_LIST list;
    EXCEPTION_TRY
        {
            ENTITY_LIST members;
            get_entities(members, nullptr);
            for (int i = 0; i < members.count(); ++i)
                if (kept.lookup(members[i]) < 0)
                    list.add(members[i]);
        }
        // The part's streams (its own and its entities') hold its history; deleting with
        // logging off frees at once, so only while the default stream holds none of it.
        // Otherwise the deletions are recorded and kept in the default stream beside the rest
        // of those entities' history: distributed to the part's stream they would meet
        // entities that were not made there.
        bool const own_history = history_stream_ != nullptr || streams.count() > 0 || !distributed_history();
        bool const keep_in_default = own_history && distributed_history() && recorded_elsewhere(list);
        if (own_history && !keep_in_default)
            set_logging(0);
        for (int i = 0; i < kept.count(); ++i)
            remove(kept[i]);
        // Unrecorded, an entity's own stream goes first, while what it records still lives.
        if (!logging_opt_on())
            for (int i = 0; i < list.count(); ++i)
                if (ATTRIB *h = find_attrib(list[i], ATTRIB_HISTORY_TYPE)) {
                    streams.remove(static_cast<ATTRIB_HISTORY *>(h)->stream());
                    h->lose();
                }
        // As one set: top entities may refer to each other, and unrecorded a loss frees at once.
        {
            API_BEGIN
                del_entities(list);
            API_END
            if (!result.ok())
                sys_error(result.error_number());
        }
        if (keep_in_default) {
            DELTA_STATE *noted = nullptr;
            api_note_state(noted);
        }
    EXCEPTION_CATCH(true)
        set_logging(logging);
    EXCEPTION_END
    set_part_name(nullptr);
}

void PART::set_part_name(char const *new_name) {
    if (new_name == nullptr) {
        delete[] name;
        name = nullptr;
        return;
    }
    size_t const length = strlen(new_name);
    if (name == nullptr || strlen(name) < length) {
        char *kept = new char[length + 1];
        delete[] name;
        name = kept;
    }
    memcpy(name, new_name, length + 1);
}

entity_callback_list &PART::set_callback(entity_callback *cb) {
    callbacks.add(cb);
    return callbacks;
}

entity_callback_list &PART::remove_callback(entity_callback *cb) {
    callbacks.remove(cb);
    return callbacks;
}

void PART::execute_callbacks(entity_event_type event, ENTITY *entity) { callbacks.execute(event, entity); }

HISTORY_STREAM *PART::attach_history_stream() {
    if (history_stream_ == nullptr)
        history_stream_ = new HISTORY_STREAM;
    if (streams.lookup(history_stream_) < 0)
        streams.add(history_stream_);
    return history_stream_;
}

void PART::remove_history_stream() {
    if (history_stream_ == nullptr)
        return;
    streams.remove(history_stream_);
    delete history_stream_;
    history_stream_ = nullptr;
}

double PART::MMToModel(double mm) const { return is_positive(units_scale) ? mm / units_scale : mm; }

void PART::SetUnitsScale(double scale, int transform) {
    double const old = units_scale;
    units_scale = scale;
    if (!transform || !rescalable(old, scale))
        return;
    ENTITY_LIST list;
    get_entities(list, nullptr);
    transf const t = scale_transf(old / scale);
    for (int i = 0; i < list.count(); ++i)
        check_outcome(api_transform_entity(list[i], t));
}

void PART::SetPartUnits(char const *units_name, int transform) {
    char lower[16] = {};
    for (int i = 0; units_name != nullptr && i < 15 && units_name[i] != '\0'; ++i)
        lower[i] = (char)tolower((unsigned char)units_name[i]);
    double scale = -1.0;
    for (auto const &u : units_names)
        for (char const *n : u.names)
            if (scale < 0.0 && n != nullptr && strcmp(n, lower) == 0)
                scale = u.scale;
    SetUnitsScale(scale, transform);
}

char const *PART::PartUnits() const {
    for (auto const &u : units_names)
        if (is_equal(units_scale, u.scale))
            return u.reported;
    return "unknown";
}

int PART::get_history_index(HISTORY_STREAM *stream) const { return streams.lookup(stream); }

HISTORY_STREAM *PART::lookup_history(long index) const {
    if (index < 0 || index >= streams.count())
        return nullptr;
    HISTORY_STREAM *s = streams[(int)index];
    return s == (HISTORY_STREAM *)LIST_ENTRY_DELETED ? nullptr : s;
}

HASHTABLE_PART::HASHTABLE_PART(unsigned size, int register_part)
    : PART(register_part), table(size == 0 ? 1009 : size), top_count(0) {}

HASHTABLE_PART::~HASHTABLE_PART() {
    // A destructor never raises: a failed clear leaves what it could not delete.
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        clear();
    EXCEPTION_CATCH(false)
    EXCEPTION_END_NO_RESIGNAL
    }
}

void HASHTABLE_PART::add_entity(ENTITY *entity, unsigned long id) {
    if (table.add(entity, id) && is_toplevel(entity))
        ++top_count;
}

int HASHTABLE_PART::remove_id(unsigned long id) {
    if (is_toplevel(table.lookup(id)) && top_count > 0)
        --top_count;
    return table.remove(id);
}

ENTITY *HASHTABLE_PART::lookup(unsigned long id) { return table.lookup(id); }

void HASHTABLE_PART::get_entities(ENTITY_LIST &list, entity_filter *filter) { table.get_all_entities(list, filter); }

int HASHTABLE_PART::count() { return (int)top_count; }

void HASHTABLE_PART::debug(FILE *file) { table.debug(file); }

unsigned long HASHTABLE_PART::create_id(ENTITY *entity) { return add(entity); }

void HASHTABLE_PART::remove_ids() { table.purge(); }
