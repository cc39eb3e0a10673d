// Part files: saving and loading a part in the save format, with its units and history.

#include <ctype.h>
#include <stdio.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/geomhusk/check_outcome.h"
#include "kernel/geomhusk/del_entity.h"
#include "kernel/geomhusk/topology_enquiry.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kernapi/api/tolerance_compare.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/geometry/transform_ent.h"
#include "kernel/kerndata/savres/file_info.h"
#include "kernel/kerndata/savres/history_section.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/file_interface.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/surface/msh_sur.h"
#include "kernel/zk_husk/api/api_history.h"
#include "part/pmhusk/id_attrib.h"
#include "part/pmhusk/part.h"
#include "part/pmhusk/part_history.h"
#include "part/pmhusk/pm_errmod.h"
#include "part/pmhusk/units_scale.h"

outcome PART::save_selection(ENTITY_LIST const &list, FileInterface *file, int write_units, int with_history) {
    outcome saved(0);
    EXCEPTION_BEGIN
        ENTITY_LIST work;
        HISTORY_STREAM_LIST stream_list;
        DELTA_STATE_LIST states;
    EXCEPTION_TRY
        for (int i = 0; i < list.count(); ++i)
            work.add(list[i]);
        if (with_history)
            close_open_states();
        if (write_units) {
            FileInfo info;
            info.set_units(units_scale);
            check_outcome(api_set_file_info(2, info));
        }
        if (with_history && !distributed_history()) {
            sys_warning(PM_HM_SAVE_UNDISTRIBUTED);
            with_history = 0;
        }
        if (with_history) {
            if (history_stream_ != nullptr)
                stream_list.add(history_stream_);
            saved = api_save_entity_list_with_history_file(file, work, stream_list, states);
        } else {
            saved = api_save_entity_list_file(file, work);
        }
    EXCEPTION_CATCH(false)
        saved = outcome(error_no);
    EXCEPTION_END_NO_RESIGNAL
    }
    return saved;
}

outcome PART::save(FileInterface *file, int with_history) {
    outcome saved(0);
    EXCEPTION_BEGIN
        ENTITY_LIST list;
    EXCEPTION_TRY
        get_entities(list, nullptr);
        saved = save_selection(list, file, save_scale, with_history);
        if (saved.ok())
            modified = 0;
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return saved;
}

outcome PART::save(FILE *fp, int text, int with_history) {
    outcome saved(0);
    API_TRIAL_BEGIN
        EXCEPTION_BEGIN
            ENTITY_LIST list;
            FileInterface *file = nullptr;
        EXCEPTION_TRY
            get_entities(list, nullptr);
            file = get_savres_file_interface(fp, text);
            saved = save_selection(list, file, save_scale, with_history);
        EXCEPTION_CATCH(true)
            delete file;
        EXCEPTION_END
    API_TRIAL_END
    if (!result.ok())
        saved = result;
    if (saved.ok())
        modified = 0;
    return saved;
}

outcome PART::save(char const *file_name, int text, int with_history) {
    // The name may be the part's own, which a new name replaces.
    std::string const kept = file_name != nullptr ? file_name : "";
    FILE *fp = file_name != nullptr ? fopen(kept.c_str(), text ? "w" : "wb") : nullptr;
    if (fp == nullptr)
        return outcome(PM_CANNOT_OPEN_FILE);
    outcome const saved = save(fp, text, with_history);
    fclose(fp);
    if (saved.ok())
        set_part_name(kept.c_str());
    return saved;
}

outcome PART::save(int text, int with_history) {
    if (name == nullptr)
        return outcome(PM_NO_PART_NAME);
    return save(name, text, with_history);
}

// The first restored stream becomes the part's; the identifier attributes of each stream are
// numbered per owner, every version of one owner's attribute alike.
void PART::adopt_streams(HISTORY_STREAM *const *restored, int count) {
    for (int s = 0; s < count; ++s) {
        HISTORY_STREAM *stream = restored[s];
        if (stream == nullptr || stream == (HISTORY_STREAM *)LIST_ENTRY_DELETED)
            continue;
        if (s == 0 && stream != history_stream_) {
            // The replaced stream was the part's own: it goes, unless it is the default one.
            if (history_stream_ != nullptr && history_stream_ != get_default_stream()) {
                streams.remove(history_stream_);
                delete history_stream_;
            }
            history_stream_ = stream;
        }
        EXCEPTION_BEGIN
            ENTITY_LIST ids;
            ENTITY_LIST owners;
        EXCEPTION_TRY
            stream->find_entities(is_ID_ATTRIB, ids);
            uint32_t const base = next_id;
            for (int i = 0; i < ids.count(); ++i) {
                auto *id = static_cast<ID_ATTRIB *>(ids[i]);
                int const at = owners.lookup(id->owner());
                if (at < 0) {
                    id->set_id(next_id++);
                    owners.add(id->owner());
                } else {
                    id->set_id(base + (uint32_t)at);
                }
                id->set_part(handle_);
            }
        EXCEPTION_CATCH(false)
        EXCEPTION_END
    }
}

namespace {

bool live_entry(void const *p) { return p != nullptr && p != LIST_ENTRY_DELETED; }

// In the model: neither lost nor rolled out of it (a creation rolled back reads as a loss).
bool in_model(ENTITY const *e) {
    if (!live_entry(e))
        return false;
    BULLETIN_TYPE const t = bulletin_type(e->rollback());
    return e->rollback() == nullptr || (t != DELETE_BULLETIN && t != NO_BULLETIN);
}

// The records a mesh surface's or curve's definition loses with it: its chains of nodes and
// elements (each once; a chain that comes back to its start ends there).
void add_mesh_chains(ENTITY *e, ENTITY_LIST &chains) {
    mesh_entity_hooks const &hooks = get_mesh_entity_hooks();
    if (hooks.is_mesh_surface && hooks.mesh_surface_def && hooks.is_mesh_surface(e))
        if (msh_sur *m = hooks.mesh_surface_def(e)) {
            for (P2NODE *n = m->node(); n != nullptr && chains.lookup(n) < 0; n = n->next())
                chains.add(n);
            for (ELEM *el = m->element(); el != nullptr && chains.lookup(el) < 0; el = el->next())
                chains.add(el);
        }
    if (hooks.is_mesh_curve && hooks.mesh_curve_def && hooks.is_mesh_curve(e))
        if (com_cur *c = hooks.mesh_curve_def(e))
            for (ELEM *el = c->element(); el != nullptr && chains.lookup(el) < 0; el = el->next()) {
                chains.add(el);
                auto *one = static_cast<ELEM1D *>(el);
                if (one->start())
                    chains.add(one->start());
                if (one->end())
                    chains.add(one->end());
            }
}

}  // namespace

// A load restores the records its list's entities name (through restore_scan: an offset
// relation names the wire it came from, a mesh attribute a node) and, with history, what its
// streams made that is in the model still (a node that only a bulletin names). Deleting the
// part deletes its top entities as one set: the top entities of the restored records that this
// would leave join the part too, so that they go in the same set, each once. Deletable ones
// first (what they take along is not taken again), then those that nothing holds (nodes,
// elements, unused geometry). What the streams hold (backups, lost entities) is theirs, and
// records a mesh definition loses with itself are left to it.
void PART::loose_tops(ENTITY_LIST const &restored, HISTORY_STREAM *const *restored_streams, int stream_count,
                      ENTITY_LIST &tops, bool keep_strays) {
    ENTITY_LIST made, streams_own, chains;
    for (int s = 0; s < stream_count; ++s) {
        HISTORY_STREAM *stream = restored_streams[s];
        if (!live_entry(stream))
            continue;
        DELTA_STATE_LIST states;
        stream->list_delta_states(states);
        for (int i = 0; i < states.count(); ++i)
            if (DELTA_STATE *ds = states[i]; live_entry(ds))
                for (BULLETIN_BOARD *bb = ds->bb(); bb != nullptr; bb = bb->next())
                    for (BULLETIN *b = bb->start_bulletin(); b != nullptr; b = b->next())
                        if (ENTITY *old = b->old_entity_ptr())
                            streams_own.add(old);
    }
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = restored.next_from(index, entry))
        made.add(e);
    for (int s = 0; s < stream_count; ++s)
        if (HISTORY_STREAM *stream = restored_streams[s]; live_entry(stream))
            stream->find_entities(4, made);
    for (int i = 0; i < made.count(); ++i)
        if (ENTITY *e = made[i]; in_model(e) && streams_own.lookup(e) < 0)
            e->restore_scan(made);
    for (int i = 0; i < made.count(); ++i)
        if (ENTITY *e = made[i]; in_model(e) && streams_own.lookup(e) < 0)
            add_mesh_chains(e, chains);
    // A transform has no other holder than a body: one that no restored body holds (made on
    // its own, as a free transform) is held by nothing, as a node or unused geometry is.
    ENTITY_LIST held_transforms;
    for (int i = 0; i < made.count(); ++i)
        if (ENTITY *e = made[i]; in_model(e) && is_BODY(e))
            if (TRANSFORM *t = static_cast<BODY *>(e)->transform())
                held_transforms.add(t);
    auto const held = [&held_transforms](ENTITY const *e) {
        return e->held_by_others() && !(is_TRANSFORM(e) && held_transforms.lookup(const_cast<ENTITY *>(e)) < 0);
    };
    // The part holds the top entities of what it is given, and deletes those alone.
    ENTITY_LIST roots;
    index = -1;
    entry = nullptr;
    while (ENTITY *e = restored.next_from(index, entry))
        roots.add(get_owner(e));
    for (int pass = 0; pass < 2; ++pass) {
        // Each top found brings what it reaches along: asked again until none is found.
        for (;;) {
            ENTITY_LIST left;
            left_by_deleting(roots, made, left);
            int const before = tops.count();
            int at = -1;
            void *cursor = nullptr;
            while (ENTITY *e = left.next_from(at, cursor)) {
                if (!in_model(e) || streams_own.lookup(e) >= 0 || chains.lookup(e) >= 0)
                    continue;
                ENTITY *top = get_owner(e);
                if (!in_model(top) || roots.lookup(top) >= 0 || streams_own.lookup(top) >= 0 ||
                    chains.lookup(top) >= 0)
                    continue;
                if (pass == 0 ? !top->deletable() : top->deletable() || held(top))
                    continue;
                roots.add(top);
                tops.add(top);
            }
            if (tops.count() == before)
                break;
        }
    }
    // What is left now is reached by no deletion of the part's entities, its top entity one of
    // them already (a wire whose body does not name it, in a damaged file): refused, and lost
    // by the failed load as one of the set. What is held (an attribute, geometry in use) goes
    // with its holder.
    ENTITY_LIST left;
    left_by_deleting(roots, made, left);
    int at = -1;
    void *cursor = nullptr;
    int strays = 0;
    while (ENTITY *e = left.next_from(at, cursor)) {
        if (!in_model(e) || streams_own.lookup(e) >= 0 || chains.lookup(e) >= 0 || roots.lookup(e) >= 0)
            continue;
        if (!e->deletable() && held(e))
            continue;
        ++strays;
        if (keep_strays)
            tops.add(e);
    }
    if (strays > 0 && !keep_strays)
        sys_error(BAD_ENTITY_ID);
}

namespace {

// What a load's streams hold of each entity: the board that made it, its backups with the
// boards that keep them, and every version of the attributes it owned.
struct restored_versions {
    struct change {
        BULLETIN_BOARD *board;
        ENTITY *backup;
    };
    std::unordered_map<ENTITY const *, BULLETIN_BOARD *> made_in;
    std::unordered_map<ENTITY const *, std::vector<change>> changes;
    std::unordered_map<ENTITY const *, std::vector<ATTRIB *>> attributes;

    restored_versions(HISTORY_STREAM *const *streams, int count) {
        ENTITY_LIST seen;
        auto const attribute = [&](ENTITY *e) {
            if (e != nullptr && is_ATTRIB(e) && seen.lookup(e) < 0) {
                seen.add(e);
                auto *a = static_cast<ATTRIB *>(e);
                if (a->entity() != nullptr)
                    attributes[a->entity()].push_back(a);
            }
        };
        for (int s = 0; s < count; ++s) {
            if (!live_entry(streams[s]))
                continue;
            DELTA_STATE_LIST states;
            streams[s]->list_delta_states(states);
            for (int i = 0; i < states.count(); ++i)
                if (DELTA_STATE *ds = states[i]; live_entry(ds))
                    for (BULLETIN_BOARD *bb = ds->bb(); bb != nullptr; bb = bb->next())
                        for (BULLETIN *b = bb->start_bulletin(); b != nullptr; b = b->next()) {
                            if (b->type() == CREATE_BULLETIN)
                                made_in[b->new_entity_ptr()] = bb;
                            else if (b->type() == CHANGE_BULLETIN)
                                changes[b->new_entity_ptr()].push_back({bb, b->old_entity_ptr()});
                            attribute(b->old_entity_ptr());
                            attribute(b->new_entity_ptr());
                        }
        }
    }
};

// Sets restoring_history for a stretch: a bulletin made then is linked by its maker.
struct unlinked_bulletins_scope {
    int was = restoring_history;
    unlinked_bulletins_scope() { restoring_history = 1; }
    ~unlinked_bulletins_scope() { restoring_history = was; }
    unlinked_bulletins_scope(unlinked_bulletins_scope const &) = delete;
    unlinked_bulletins_scope &operator=(unlinked_bulletins_scope const &) = delete;
};

// An entity of a load with history that has no identifier attribute (saved outside any part)
// is given one as if it had been the part's since its making, so that rolls of its history
// keep it in the part wherever it is in the model: made in the board that made it
// (unrecorded when no restored state made it), first in every version of its attribute list.
// Where the list's first attribute differs between versions, the identifier keeps a version
// beside each of the entity's backups; every version of an attribute that was first links
// back to it; those versions are appended to copies, to take the number the part gives. True
// when the entity was numbered so (not when a version already has one).
bool number_from_making(ENTITY *e, part_handle part, restored_versions const &versions,
                        std::vector<ID_ATTRIB *> &copies) {
    if (e == nullptr || find_ID_ATTRIB(e) != nullptr)
        return false;
    std::vector<restored_versions::change> const none;
    auto const found = versions.changes.find(e);
    auto const &changes = found != versions.changes.end() ? found->second : none;
    ATTRIB *const head = e->attrib();
    bool one_head = true;
    for (auto const &c : changes) {
        if (c.backup == nullptr || find_ID_ATTRIB(c.backup) != nullptr)
            return false;
        one_head = one_head && c.backup->attrib() == head;
    }
    logging_off_scope unrecorded;
    auto *id = new ID_ATTRIB(e, part);
    {
        unlinked_bulletins_scope unlinked;
        for (auto const &c : changes) {
            if (!one_head) {
                copies.push_back(id->version_before(c.backup->attrib()));
                c.board->add(new BULLETIN(copies.back(), id));
            }
            c.backup->set_attrib(id);
        }
    }
    if (auto const owned = versions.attributes.find(e); owned != versions.attributes.end())
        for (ATTRIB *a : owned->second)
            if (a != id && a->entity() == e && a->previous() == nullptr)
                id->precede(a);
    if (auto const made = versions.made_in.find(e); made != versions.made_in.end()) {
        BULLETIN *creation;
        {
            unlinked_bulletins_scope unlinked;
            creation = new BULLETIN(nullptr, id);
        }
        made->second->add(creation);
    }
    return true;
}

}  // namespace

outcome PART::finish_load(ENTITY_LIST &restored, ENTITY_LIST const &loose, ENTITY_LIST &list, int was_empty,
                          HISTORY_STREAM *const *restored_streams, int stream_count) {
    bool known = false;
    double file_scale = 1.0;
    FileInfo info;
    if (api_get_file_info(info).ok() && info.units() > 0.0) {
        known = true;
        file_scale = info.units();
    }
    // A later record of a number read twice takes the earlier one's place, and off the list.
    ENTITY_LIST live;
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = restored.next_from(index, entry))
        live.add(e);
    // The backup versions of identifiers given here, numbered as their entities are.
    std::vector<ID_ATTRIB *> id_copies;
    API_BEGIN
        if (stream_count > 0) {
            restored_versions const versions(restored_streams, stream_count);
            // A body's transform joins and leaves the part with its body: numbered from its
            // making only when the body is (a body of the part's own keeps its history, and
            // the transform joins after the restored states, while the body is the part's).
            std::unordered_map<ENTITY const *, ENTITY *> holder;
            ENTITY_LIST from_making;
            std::vector<ENTITY *> held;
            for (ENTITY_LIST const *of : {const_cast<ENTITY_LIST const *>(&live), &loose})
                for (int i = 0; i < of->count(); ++i)
                    for (ENTITY *e : {get_owner((*of)[i]), (*of)[i]})
                        if (in_model(e) && is_BODY(e))
                            if (TRANSFORM *t = static_cast<BODY *>(e)->transform())
                                holder.emplace(t, e);
            auto const number = [&](ENTITY *e) {
                if (is_TRANSFORM(e) && holder.count(e) != 0)
                    held.push_back(e);
                else if (number_from_making(e, handle_, versions, id_copies))
                    from_making.add(e);
            };
            for (ENTITY_LIST const *of : {const_cast<ENTITY_LIST const *>(&live), &loose})
                for (int i = 0; i < of->count(); ++i)
                    if (ENTITY *e = (*of)[i]; !is_UNITS_SCALE(e)) {
                        number(get_owner(e));
                        number(e);
                    }
            for (ENTITY *t : held)
                if (from_making.lookup(holder[t]) >= 0)
                    number_from_making(t, handle_, versions, id_copies);
        }
        for (int i = 0; i < live.count(); ++i) {
            ENTITY *e = live[i];
            if (!known && is_UNITS_SCALE(e)) {
                known = true;
                file_scale = static_cast<UNITS_SCALE *>(e)->model_scale();
                continue;
            }
            add(e);
        }
        for (int i = 0; i < loose.count(); ++i)
            add(loose[i]);
        for (ID_ATTRIB *copy : id_copies)
            if (ID_ATTRIB const *id = find_ID_ATTRIB(copy->entity()))
                copy->set_id(id->get_id());
        if (known && !is_equal(file_scale, units_scale)) {
            if (was_empty) {
                SetUnitsScale(file_scale, 0);
                save_scale = 1;
            } else if (rescalable(file_scale, units_scale)) {
                transf const t = scale_transf(file_scale / units_scale);
                for (ENTITY_LIST const *of : {const_cast<ENTITY_LIST const *>(&live), &loose})
                    for (int i = 0; i < of->count(); ++i)
                        check_outcome(api_transform_entity((*of)[i], t));
            }
        }
    API_END
    if (result.ok())
        for (int i = 0; i < live.count(); ++i)
            list.add(live[i]);
    return result;
}

namespace {

// With history only into an empty part, and only while history is distributed.
int history_allowed(int with_history, int was_empty) {
    if (with_history && !was_empty) {
        sys_warning(PM_HM_RESTORE_NOT_EMPTY);
        with_history = 0;
    }
    if (with_history && !distributed_history()) {
        sys_warning(PM_HM_RESTORE_UNDISTRIBUTED);
        with_history = 0;
    }
    return with_history;
}

}  // namespace

outcome PART::load(FileInterface *file, ENTITY_LIST &list, int with_history) {
    int const was_empty = is_empty();
    with_history = history_allowed(with_history, was_empty);
    outcome loaded(0);
    EXCEPTION_BEGIN
        ENTITY_LIST restored;
        HISTORY_STREAM_LIST stream_list;
        DELTA_STATE_LIST states;
        std::vector<HISTORY_STREAM *> adopted;
        bool finished = false;
    EXCEPTION_TRY
        if (with_history) {
            {
                // The part takes what the streams made and the model holds (loose_tops).
                restore_keeps_dropped_records_scope keep;
                loaded = api_restore_entity_list_with_history_file(file, restored, stream_list, states);
            }
            if (loaded.ok()) {
                for (int s = 0; s < stream_list.count(); ++s)
                    adopted.push_back(stream_list[s]);
                adopt_streams(adopted.data(), (int)adopted.size());
            }
        } else {
            loaded = api_restore_entity_list_file(file, restored);
        }
        if (loaded.ok()) {
            ENTITY_LIST loose;
            loose_tops(restored, adopted.data(), (int)adopted.size(), loose);
            loaded = finish_load(restored, loose, list, was_empty, adopted.data(), (int)adopted.size());
            finished = loaded.ok();
        }
    EXCEPTION_CATCH(true)
        if (error_no != 0)
            loaded = outcome(error_no);
        if (!finished)
            lose_loaded(restored, adopted, with_history);
    EXCEPTION_END_NO_RESIGNAL
    }
    return loaded;
}

outcome PART::load(FILE *fp, int text, ENTITY_LIST &list, int with_history) {
    int const was_empty = is_empty();
    with_history = history_allowed(with_history, was_empty);
    outcome loaded(0);
    EXCEPTION_BEGIN
        ENTITY_LIST restored;
        // Each save's streams (nulls kept), adopted once every save is in: a load that fails
        // leaves the part's own stream and numbers as they were.
        std::vector<HISTORY_STREAM *> saved_streams;
        std::vector<size_t> save_starts;
        FileInterface *file = nullptr;
        bool finished = false;
    EXCEPTION_TRY
        file = get_savres_file_interface(fp, text);
        while (!obri_feof(fp) && loaded.ok()) {
            if (with_history) {
                HISTORY_STREAM_LIST stream_list;
                DELTA_STATE_LIST states;
                {
                    restore_keeps_dropped_records_scope keep;
                    loaded = api_restore_entity_list_with_history_file(file, restored, stream_list, states);
                }
                if (loaded.ok()) {
                    save_starts.push_back(saved_streams.size());
                    for (int s = 0; s < stream_list.count(); ++s)
                        saved_streams.push_back(stream_list[s]);
                }
            } else {
                loaded = api_restore_entity_list(fp, text, restored);
            }
            if (!loaded.ok())
                break;
            int c = obri_getc(fp);
            while (c != EOF && isspace(c))
                c = obri_getc(fp);
            if (c != EOF)
                obri_ungetc(c, fp);
        }
        if (loaded.ok()) {
            for (size_t k = 0; k < save_starts.size(); ++k) {
                size_t const to = k + 1 < save_starts.size() ? save_starts[k + 1] : saved_streams.size();
                adopt_streams(saved_streams.data() + save_starts[k], (int)(to - save_starts[k]));
            }
            ENTITY_LIST loose;
            loose_tops(restored, saved_streams.data(), (int)saved_streams.size(), loose);
            loaded = finish_load(restored, loose, list, was_empty, saved_streams.data(), (int)saved_streams.size());
            finished = loaded.ok();
        }
    EXCEPTION_CATCH(true)
        delete file;
        if (error_no != 0)
            loaded = outcome(error_no);
        // What earlier saves restored goes again: the model is left as it was, the list
        // without them.
        if (!finished)
            lose_loaded(restored, saved_streams, with_history);
    EXCEPTION_END_NO_RESIGNAL
    }
    return loaded;
}

void PART::lose_loaded(ENTITY_LIST &restored, std::vector<HISTORY_STREAM *> &restored_streams, int with_history) {
    // A restore with history records nothing: neither does its undoing.
    int const logging = logging_opt_on();
    EXCEPTION_BEGIN
        ENTITY_LIST doomed;
    EXCEPTION_TRY
        // What the restores made beyond the list goes in the same set, found while the streams
        // that name some of it still live.
        int index = -1;
        void *entry = nullptr;
        while (ENTITY *e = restored.next_from(index, entry))
            doomed.add(e);
        loose_tops(restored, restored_streams.data(), (int)restored_streams.size(), doomed, true);
        for (HISTORY_STREAM *&s : restored_streams) {
            if (s != nullptr && s != (HISTORY_STREAM *)LIST_ENTRY_DELETED) {
                // Adopted already when the load failed after its restores.
                if (s == history_stream_)
                    history_stream_ = nullptr;
                delete s;
            }
            s = nullptr;
        }
        if (with_history)
            set_logging(0);
        {
            API_BEGIN
                del_entities(doomed);
            API_END
        }
    EXCEPTION_CATCH(true)
        set_logging(logging);
        restored.clear();
    EXCEPTION_END_NO_RESIGNAL
    }
}

outcome PART::load(char const *file_name, int text, ENTITY_LIST &list, int with_history) {
    if (with_history && !distributed_history()) {
        sys_warning(PM_HM_RESTORE_UNDISTRIBUTED);
        with_history = 0;
    }
    FILE *fp = file_name != nullptr ? fopen(file_name, text ? "r" : "rb") : nullptr;
    if (fp == nullptr)
        return outcome(PM_CANNOT_OPEN_FILE);
    outcome const loaded = load(fp, text, list, with_history);
    fclose(fp);
    if (loaded.ok() && name == nullptr)
        set_part_name(file_name);
    return loaded;
}
