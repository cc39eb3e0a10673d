#include "fuzz/fuzz_support.h"

#include "renderkit/intrface/render_start.h"

#include <stdlib.h>
#include <string.h>

#include "kernel/kernapi/api/modeller.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/geometry/apoint.h"
#include "kernel/kerndata/geometry/curve_ent.h"
#include "kernel/kerndata/geometry/pcurve_ent.h"
#include "kernel/kerndata/geometry/surface_ent.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/surface/msh_sur.h"
#include "kernel/zk_husk/api/api_history.h"

namespace fuzz {

void start_modeller_once() {
    static bool started = false;
    if (started)
        return;
    started = true;
    if (!api_start_modeller(0).ok()) {
        fprintf(stderr, "fuzz: the modeller did not start\n");
        abort();
    }
    // Render entities restore their shaders from the rendering library's tables.
    if (!initialize_rendering()) {
        fprintf(stderr, "fuzz: the rendering library did not start\n");
        abort();
    }
}

input_stream::input_stream(uint8_t const *data, size_t size) : fp_(nullptr), copy_(nullptr) {
    // fmemopen refuses an empty buffer: one byte held back stands for none.
    copy_ = static_cast<char *>(malloc(size + 1));
    if (size)
        memcpy(copy_, data, size);
    fp_ = size ? fmemopen(copy_, size, "rb") : fmemopen(copy_, 1, "rb");
    if (fp_ && size == 0)
        fgetc(fp_);
    if (fp_ == nullptr)
        abort();
}

input_stream::~input_stream() {
    fclose(fp_);
    free(copy_);
}

file_form form_of(uint8_t const *data, size_t size) {
    static char const magic[] = "OBRI BinaryFile";
    size_t const n = size < 15 ? size : 15;
    if (n == 15 && memcmp(data, magic, 15) == 0)
        return binary_form;
    size_t i = 0;
    while (i < n && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    if (i < n && ((data[i] >= '0' && data[i] <= '9') || data[i] == '-'))
        return text_form;
    return old_binary_form;
}

namespace {

bool gone(ENTITY *e, ENTITY_LIST const &lost) {
    // A creation rolled back by the history target is not in the model either.
    return lost.lookup(e) >= 0 || (e->rollback() && bulletin_type(e->rollback()) == DELETE_BULLETIN);
}

// Deletes e in its own api call; what the call lost with it joins lost.
void delete_one(ENTITY *e, ENTITY_LIST &lost) {
    if (!api_del_entity(e).ok())
        return;
    if (HISTORY_STREAM *s = find_default_stream())
        if (DELTA_STATE *ds = s->get_active_ds())
            ds->find_entities(2, lost);
}

}  // namespace

void delete_all(ENTITY_LIST &list, ENTITY_LIST &lost) {
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = list.next_from(index, entry))
        if (!gone(e, lost))
            delete_one(e, lost);
}

void delete_all(ENTITY_LIST &list) {
    ENTITY_LIST lost;
    delete_all(list, lost);
}

void delete_made(ENTITY_LIST &made, ENTITY_LIST &lost) {
    auto each = [&](auto test) {
        int index = -1;
        void *entry = nullptr;
        while (ENTITY *e = made.next_from(index, entry))
            if (!gone(e, lost) && test(e))
                delete_one(e, lost);
    };
    auto counted = [](ENTITY const *e) { return is_APOINT(e) || is_CURVE(e) || is_SURFACE(e) || is_PCURVE(e); };
    each([](ENTITY *e) { return e->deletable(); });
    // Then what nothing holds any more (geometry no one uses, records of unknown types).
    each([](ENTITY *e) { return !e->held_by_others(); });
    // Then what its owner would have taken and no owner holds (a transform no body names);
    // attributes go with their owners, geometry with its last use.
    each([&](ENTITY *e) { return !is_ATTRIB(e) && !counted(e); });
    each([](ENTITY *e) { return !e->held_by_others(); });
}

void made_by_last_call(ENTITY_LIST &made) {
    if (HISTORY_STREAM *s = find_default_stream())
        if (DELTA_STATE *ds = s->get_active_ds())
            ds->find_entities(0, made);
}

namespace {

// The nodes and elements of a mesh surface or composite curve hang off the entity's definition,
// not its references: chains end at null or, when closed, back at their first record.
void add_mesh_records(ENTITY *e, ENTITY_LIST &list) {
    mesh_entity_hooks const &hooks = get_mesh_entity_hooks();
    if (hooks.is_mesh_surface && hooks.mesh_surface_def && hooks.is_mesh_surface(e)) {
        if (msh_sur *m = hooks.mesh_surface_def(e)) {
            for (P2NODE *n = m->node(); n && list.lookup(n) < 0; n = n->next())
                list.add(n);
            for (ELEM *el = m->element(); el && list.lookup(el) < 0; el = el->next())
                list.add(el);
        }
    }
    if (hooks.is_mesh_curve && hooks.mesh_curve_def && hooks.is_mesh_curve(e)) {
        if (com_cur *c = hooks.mesh_curve_def(e)) {
            for (ELEM *el = c->element(); el && list.lookup(el) < 0; el = el->next()) {
                list.add(el);
                ELEM1D *one = static_cast<ELEM1D *>(el);
                if (one->start())
                    list.add(one->start());
                if (one->end())
                    list.add(one->end());
            }
        }
    }
}

}  // namespace

void add_reached(ENTITY_LIST &list, ENTITY_LIST const &lost) {
    for (int i = 0; i < list.count(); ++i) {
        ENTITY *e = list[i];
        if (e && e != LIST_ENTRY_DELETED && lost.lookup(e) < 0)
            e->restore_scan(list);
    }
}

void check_reached(ENTITY_LIST const &list, ENTITY_LIST const &made) {
    ENTITY_LIST reached;
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = list.next_from(index, entry))
        reached.add(e);
    // Mesh records count as reached through their entity's definition here only: the deletions
    // take them along with that entity.
    for (int i = 0; i < reached.count(); ++i) {
        ENTITY *e = reached[i];
        if (e && e != LIST_ENTRY_DELETED) {
            e->restore_scan(reached);
            add_mesh_records(e, reached);
        }
    }
    index = -1;
    entry = nullptr;
    while (ENTITY *e = made.next_from(index, entry)) {
        if (reached.lookup(e) < 0) {
            fprintf(stderr, "fuzz: the restore made a %s that its list does not reach\n", e->type_name());
            abort();
        }
    }
}

void use_surfaces(ENTITY_LIST const &made) {
    int index = -1;
    void *entry = nullptr;
    while (ENTITY *e = made.next_from(index, entry)) {
        if (!is_SURFACE(e))
            continue;
        EXCEPTION_BEGIN
        EXCEPTION_TRY
            (void)static_cast<SURFACE *>(e)->equation();
        EXCEPTION_CATCH(false)
        EXCEPTION_END_NO_RESIGNAL
        }
    }
}

namespace {

// Items in use of each live free list, newest first, as far as there is room.
void count_by_list(int *counts, int room) {
    int i = 0;
    for (free_list_data *d = get_free_list_head(); d && i < room; d = d->next)
        counts[i++] = d->status != free_list_delete ? d->in_use : 0;
}

}  // namespace

clean_scope::clean_scope() {
    delete_all_delta_states();
    in_use_ = check_free_lists();
    count_by_list(by_list_, max_lists);
}

clean_scope::~clean_scope() {
    delete_all_delta_states();
    int const now = check_free_lists();
    if (now != in_use_) {
        fprintf(stderr, "fuzz: %d free-list items in use after the input, %d before\n", now, in_use_);
        int after[max_lists];
        count_by_list(after, max_lists);
        int i = 0;
        for (free_list_data *d = get_free_list_head(); d && i < max_lists; d = d->next, ++i)
            if (after[i] != by_list_[i])
                fprintf(stderr, "fuzz:   %s: %d, %d before\n", d->name, after[i], by_list_[i]);
        abort();
    }
    if (error_nesting() != 0) {
        fprintf(stderr, "fuzz: error nesting %d after the input\n", error_nesting());
        abort();
    }
}

}  // namespace fuzz
