#include "kernel/zk_husk/history/history_manager.h"

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kerndata/bulletin/bulletin.h"
#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/delta_state.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/zk_husk/history/attrib_history.h"
#include "kernel/zk_husk/history/history_errmod.h"
#include "kernel/zk_husk/history/stream_finder.h"

option_header history_checks_option("history_ch#ecks", 1);

namespace {

bool live(void const *p) { return p != nullptr && p != LIST_ENTRY_DELETED; }

}  // namespace

// ---- the bulletin walk

BULLETIN *HISTORY_MANAGER::firstBulletin(DELTA_STATE *ds, BULLETIN_BOARD *&bb) {
    bb = nullptr;
    for (BULLETIN_BOARD *b = ds ? ds->bb() : nullptr; b; b = b->next())
        if (b->start_bulletin()) {
            bb = b;
            return b->start_bulletin();
        }
    return nullptr;
}

BULLETIN *HISTORY_MANAGER::nextBulletin(BULLETIN *b, BULLETIN_BOARD *&bb) {
    if (b && b->next())
        return b->next();
    for (BULLETIN_BOARD *o = bb ? bb->next() : nullptr; o; o = o->next())
        if (o->start_bulletin()) {
            bb = o;
            return o->start_bulletin();
        }
    return nullptr;
}

ENTITY *HISTORY_MANAGER::findBulletinEntity(BULLETIN *b) {
    switch (bulletin_type(b)) {
    case CREATE_BULLETIN:
    case CHANGE_BULLETIN:
        return b->new_entity_ptr();
    case DELETE_BULLETIN:
        return b->old_entity_ptr();
    case NO_BULLETIN:
        break;
    }
    return nullptr;
}

void HISTORY_MANAGER::detachBulletin(BULLETIN *b, BULLETIN_BOARD *bb) {
    // An entity whose bulletin leaves the current board must not keep pointing at it.
    if (b->old_entity_ptr() && b->old_entity_ptr()->rollback() == b)
        b->old_entity_ptr()->rollback() = nullptr;
    if (b->new_entity_ptr() && b->new_entity_ptr()->rollback() == b)
        b->new_entity_ptr()->rollback() = nullptr;
    bb->remove(b);
}

BULLETIN_BOARD *HISTORY_MANAGER::lastBB(DELTA_STATE *ds) {
    BULLETIN_BOARD *bb = ds ? ds->bb() : nullptr;
    while (bb && bb->next())
        bb = bb->next();
    return bb;
}

int HISTORY_MANAGER::isStateEmpty(DELTA_STATE *ds) {
    for (BULLETIN_BOARD *bb = ds ? ds->bb() : nullptr; bb; bb = bb->next())
        if (bb->start_bulletin())
            return 0;
    return 1;
}

void HISTORY_MANAGER::addBToState(BULLETIN *b, DELTA_STATE *ds) {
    if (b == nullptr)
        return;
    if (b->type() == NO_BULLETIN) {
        delete b;
        return;
    }
    BULLETIN_BOARD *last = lastBB(ds);
    BULLETIN_BOARD *target = last;
    if (last == nullptr || last->closed()) {
        target = new BULLETIN_BOARD(ds);
        if (last) {
            // The new board goes last, so that boards follow the order of their sources.
            ds->bb_ = target->next_;
            last->next_ = target;
            target->next_ = nullptr;
        }
    }
    target->add(b);
}

void HISTORY_MANAGER::setNewBulletin(BULLETIN *b, ENTITY *e) {
    if (b == nullptr)
        return;
    b->new_entity_ = e;
    b->old_entity_ = nullptr;
    b->previous_ = nullptr;
}

// ---- streams of entities

ENTITY *HISTORY_MANAGER::findOwningEntity(ENTITY *e) {
    if (e == nullptr)
        return nullptr;
    int steps = 0;
    while (ENTITY *o = e->owner()) {
        if (o == e || ++steps > 1000000)
            break;
        e = o;
    }
    return e;
}

HISTORY_STREAM *HISTORY_MANAGER::getAttachedStream(ENTITY *e) {
    if (e == nullptr)
        return nullptr;
    ATTRIB *a = find_attrib(e, ATTRIB_HISTORY_TYPE, -1, -1, -1);
    return a ? static_cast<ATTRIB_HISTORY *>(a)->stream() : nullptr;
}

void HISTORY_MANAGER::detach(ENTITY *e) {
    if (e == nullptr)
        return;
    ATTRIB *a = find_attrib(e, ATTRIB_HISTORY_TYPE, -1, -1, -1);
    if (a == nullptr)
        return;
    api_bb_begin(1);
    outcome result(0);
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        a->lose();
    EXCEPTION_CATCH(false)
        result = outcome(error_no);
    EXCEPTION_END_NO_RESIGNAL
        api_bb_end(result, 1);
        if (error_no)
            sys_error(error_no);
    }
}

// ---- checks

void HISTORY_MANAGER::initChecks(HISTORY_STREAM *s) {
    if (s->check_list_ == nullptr)
        s->check_list_ = new ENTITY_LIST;
    else
        s->check_list_->clear();
    s->find_entities(0, *s->check_list_);
}

void HISTORY_MANAGER::finishChecks(HISTORY_STREAM *s) {
    if (s == nullptr)
        return;
    delete s->check_list_;
    s->check_list_ = nullptr;
}

int HISTORY_MANAGER::entityCreatedInStream(HISTORY_STREAM *s, ENTITY *e) {
    return s && s->check_list_ && s->check_list_->lookup(e) >= 0;
}

outcome HISTORY_MANAGER::checkDeltaForDistribute(DELTA_STATE *ds, StreamFinder *finder) {
    if (ds == nullptr || finder == nullptr || isStateEmpty(ds))
        return outcome(0);
    ENTITY_LIST *created = nullptr;
    HISTORY_STREAM_LIST *met = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        created = new ENTITY_LIST;
        met = new HISTORY_STREAM_LIST;
        ds->find_entities(0, *created);
        auto meet = [&](HISTORY_STREAM *s) {
            if (met->lookup(s) < 0) {
                initChecks(s);
                met->add(s);
            }
        };
        // Twice: what the first pass maps is found by the second.
        for (int pass = 0; pass < 2; ++pass) {
            BULLETIN_BOARD *bb = nullptr;
            for (BULLETIN *b = firstBulletin(ds, bb); b; b = nextBulletin(b, bb)) {
                ENTITY *e = findBulletinEntity(b);
                HISTORY_STREAM *s = e ? finder->findStream(e) : nullptr;
                if (s == nullptr)
                    continue;
                ENTITY *old = b->old_entity_ptr();
                if (old && old != e)
                    finder->addGeometryFromTopology(old, s);
                meet(s);
                if (b->type() == CREATE_BULLETIN || created->lookup(e) >= 0 || entityCreatedInStream(s, e))
                    continue;
                bool accepted = false;
                if (DELTA_STATE_LIST *merged = s->merged_list()) {
                    for (int i = 0; i < merged->count() && !accepted; ++i) {
                        DELTA_STATE *m = (*merged)[i];
                        if (!live(m) || m->history_stream() == nullptr)
                            continue;
                        HISTORY_STREAM *s2 = m->history_stream();
                        meet(s2);
                        accepted = entityCreatedInStream(s2, e);
                    }
                }
                if (!accepted && history_checks_option.on())
                    sys_error(HM_ENTITY_NOT_IN_STREAM);
            }
        }
    EXCEPTION_CATCH(true)
        // The check lists live only while a distribution checks.
        if (met)
            for (int i = 0; i < met->count(); ++i)
                if (live((*met)[i]))
                    finishChecks((*met)[i]);
        delete met;
        delete created;
    EXCEPTION_END
    return outcome(0);
}

// ---- distribution

outcome HISTORY_MANAGER::distributeDeltaState(DELTA_STATE *ds, StreamFinder *finder, int delete_empty, int hide) {
    BULLETIN_BOARD *open = current_bb();
    if (open && open->open()) {
        sys_error(HM_DISTRIBUTE_OPEN_BB);
        return outcome(HM_DISTRIBUTE_OPEN_BB);
    }
    if (ds == nullptr || finder == nullptr || isStateEmpty(ds))
        return outcome(0);
    outcome result(0);
    HISTORY_STREAM_LIST *targets = nullptr;
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        targets = new HISTORY_STREAM_LIST;
        finder->clearMap();
        result = checkDeltaForDistribute(ds, finder);
        if (result.ok()) {
            HISTORY_STREAM *own = ds->history_stream();
            auto mark_targets = [&]() {
                for (int i = 0; i < targets->count(); ++i) {
                    HISTORY_STREAM *t = (*targets)[i];
                    if (live(t))
                        if (BULLETIN_BOARD *last = lastBB(t->get_current_ds()))
                            last->set_status(bb_succeeded);
                }
            };
            for (int pass = 0; pass < 2 && !isStateEmpty(ds); ++pass) {
                if (pass > 0)
                    mark_targets();
                BULLETIN_BOARD *bb = nullptr;
                BULLETIN *b = firstBulletin(ds, bb);
                BULLETIN_BOARD *walked = bb;
                while (b) {
                    BULLETIN_BOARD *b_board = bb;
                    if (b_board != walked) {
                        // Bulletins of the next source board start new boards.
                        mark_targets();
                        walked = b_board;
                    }
                    BULLETIN *next = nextBulletin(b, bb);
                    ENTITY *e = findBulletinEntity(b);
                    HISTORY_STREAM *s = e ? finder->findStream(e) : nullptr;
                    if (s && s != own) {
                        ENTITY *old = b->old_entity_ptr();
                        if (old && old != e)
                            finder->addGeometryFromTopology(old, s);
                        detachBulletin(b, b_board);
                        DELTA_STATE *target;
                        if (targets->lookup(s) < 0) {
                            target = new DELTA_STATE(s);
                            target->hide(hide);
                            targets->add(s);
                            if (DELTA_STATE_LIST *merged = s->merged_list_) {
                                s->merged_list_ = nullptr;
                                target->merged_states_ = merged;
                                for (int i = 0; i < merged->count(); ++i)
                                    if (DELTA_STATE *m = (*merged)[i]; live(m))
                                        m->dependent_ = target;
                            }
                        } else {
                            target = s->get_current_ds();
                        }
                        addBToState(b, target);
                    }
                    b = next;
                }
            }
            for (int i = 0; i < targets->count(); ++i) {
                HISTORY_STREAM *t = (*targets)[i];
                if (!live(t))
                    continue;
                finishChecks(t);
                if (t->current_bb())
                    if (BULLETIN_BOARD *last = lastBB(t->get_current_ds()))
                        last->set_status(bb_succeeded);
                note_state(t);
            }
            if (delete_empty && isStateEmpty(ds))
                delete ds;
        }
    EXCEPTION_CATCH(true)
        delete targets;
    EXCEPTION_END
    return result;
}

// ---- moving streams

int HISTORY_MANAGER::isLegal(DELTA_STATE *ds) {
    if (DELTA_STATE_LIST *merged = ds->merged_states())
        for (int i = 0; i < merged->count(); ++i) {
            DELTA_STATE *m = (*merged)[i];
            if (live(m) && (m->prev() != nullptr || m->forward()))
                return 0;
        }
    if (ds->dependent() && ds->dependent()->backward())
        return 0;
    return ds->prev() == nullptr;
}

void HISTORY_MANAGER::makeLegal(DELTA_STATE *ds, int &count) {
    if (ds == nullptr || isLegal(ds))
        return;
    if (DELTA_STATE_LIST *merged = ds->merged_states())
        for (int i = 0; i < merged->count(); ++i) {
            DELTA_STATE *m = (*merged)[i];
            if (live(m) && m->history_stream() && m != m->history_stream()->get_active_ds())
                changeToState(m->history_stream(), m, count);
        }
    if (DELTA_STATE *dep = ds->dependent(); dep && dep->backward()) {
        makeLegal(dep, count);
        change_state(dep, dep->history_stream());
        ++count;
    }
    if (DELTA_STATE *prev = ds->prev()) {
        makeLegal(prev, count);
        change_state(prev, prev->history_stream());
        ++count;
    }
}

void HISTORY_MANAGER::changeToState(HISTORY_STREAM *s, DELTA_STATE *ds, int &count) {
    if (s == nullptr && ds == nullptr)
        return;
    if (ds == nullptr)
        ds = s->get_root_ds();
    if (ds == nullptr)
        return;
    makeLegal(ds, count);
    HISTORY_STREAM *owner = ds->history_stream();
    if (owner && ds != owner->get_active_ds()) {
        change_state(ds, owner);
        ++count;
    }
}

int HISTORY_MANAGER::rollNStates(HISTORY_STREAM *s, int n) {
    if (s == nullptr)
        return 0;
    int const given = n;
    int ignored = 0;
    while (n > 0) {
        DELTA_STATE *a = s->get_active_ds();
        DELTA_STATE *ds = a ? a->partner() : nullptr;
        if (ds == nullptr || ds == a)
            break;
        makeLegal(ds, ignored);
        change_state(ds, ds->history_stream());
        if (!ds->hidden())
            --n;
    }
    while (n < 0) {
        DELTA_STATE *ds = s->get_active_ds();
        if (ds == nullptr || ds == s->get_root_ds())
            break;
        makeLegal(ds, ignored);
        change_state(ds, ds->history_stream());
        if (!ds->hidden())
            ++n;
    }
    return given - n;
}

int HISTORY_MANAGER::makeRootDS(DELTA_STATE *ds) {
    HISTORY_STREAM *s = ds ? ds->history_stream() : nullptr;
    if (s == nullptr)
        return 0;
    while (DELTA_STATE *root = s->get_root_ds()) {
        if (root == ds)
            break;
        delete root;
        if (s->get_root_ds() == root)  // not unlinked: never loop on it
            break;
    }
    return s->get_root_ds() != nullptr;
}
