#include "kernel/kerndata/bulletin/bulletin.h"

#include <stdlib.h>
#include <string.h>

#include "kernel/kerndata/bulletin/bulletin_board.h"
#include "kernel/kerndata/bulletin/bulletin_errmod.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"

namespace {

// The list once made: operator new and delete read it without a call.
constinit free_list_desc *bulletin_list_made = nullptr;

free_list_desc &bulletin_free_list() {
    static free_list_desc list("BULLETIN", (int)sizeof(BULLETIN));
    bulletin_list_made = &list;
    return list;
}

free_list_desc &bulletin_list() { return bulletin_list_made ? *bulletin_list_made : bulletin_free_list(); }

struct bulletin_free_list_at_load {
    bulletin_free_list_at_load() { bulletin_free_list(); }
} bulletin_free_list_made;

// The bulletins whose backup is still an image (record_with_image), innermost last.
constexpr int most_pending = 8;
constinit BULLETIN *pending_images[most_pending] = {};
constinit int pending_count = 0;

// settle_pending past the innermost.
__attribute__((noinline)) bool settle_pending_below(BULLETIN const *b) {
    for (int i = pending_count - 1; i-- > 0;)
        if (pending_images[i] == b) {
            for (int j = i + 1; j < pending_count; ++j)
                pending_images[j - 1] = pending_images[j];
            --pending_count;
            return true;
        }
    return false;
}

// Takes b off the pending bulletins; false when it is not one. There is one at least (callers
// ask pending_count first), and a loss mostly settles the innermost, its own.
inline bool settle_pending(BULLETIN const *b) {
    if (pending_images[pending_count - 1] == b) {
        --pending_count;
        return true;
    }
    return settle_pending_below(b);
}

constinit unsigned char *swap_buffer = nullptr;
constinit size_t swap_buffer_size = 0;

bool tracing() { return bulletin_module_header.level >= DEBUG_DETAILS && debug_file_ptr; }

}  // namespace

void *BULLETIN::operator new(size_t size) { return entity_allocate(bulletin_list(), size); }
void BULLETIN::operator delete(void *p, size_t size) { entity_discard(bulletin_list(), p, size); }

void free_bulletin_swap_buffer() {
    free(swap_buffer);
    swap_buffer = nullptr;
    swap_buffer_size = 0;
}

BULLETIN::BULLETIN(ENTITY *old_entity, ENTITY *new_entity)
    : next_(nullptr), previous_(nullptr), old_entity_(old_entity), new_entity_(new_entity) {
    // A restore of history links the bulletin itself.
    if (restoring_history)
        return;
    link(current_bb());
}

BULLETIN::BULLETIN(ENTITY *old_entity, ENTITY *new_entity, BULLETIN_BOARD *bb)
    : next_(nullptr), previous_(nullptr), old_entity_(old_entity), new_entity_(new_entity) {
    link(bb);
}

// In line in the two constructors, its only callers: every bulletin made passes here.
__attribute__((always_inline)) inline void BULLETIN::link(BULLETIN_BOARD *bb) {
    ENTITY *old_entity = old_entity_;
    ENTITY *new_entity = new_entity_;
    if (bb == nullptr) {
        // sys_error comes back only when errors are set to be ignored: record nothing then.
        sys_error(NO_CUR_BB);
        return;
    }
    BULLETIN *const old_was = old_entity ? old_entity->rollback_ptr_ : nullptr;
    BULLETIN *const new_was = new_entity ? new_entity->rollback_ptr_ : nullptr;
    history_edit_scope edit;
    try {
        if (old_entity)
            old_entity->rollback_ptr_ = this;
        if (new_entity)
            new_entity->rollback_ptr_ = this;
        bb->add(this);
        edit.end();
        if (tracing())
            debug(debug_file_ptr);
    } catch (...) {
        // Softening (a deferred interrupt) and the trace's output may raise once this bulletin
        // is linked; the language then frees it, so the links are undone first.
        bb->remove(this);
        if (old_entity)
            old_entity->rollback_ptr_ = old_was;
        if (new_entity)
            new_entity->rollback_ptr_ = new_was;
        throw;
    }
}

// The destructor's work, short of freeing the bulletin itself.
__attribute__((always_inline)) inline void BULLETIN::release() {
    if (next_)
        next_->previous_ = previous_;
    if (previous_)
        previous_->next_ = next_;
    release_entities();
}

__attribute__((always_inline)) inline void BULLETIN::release_entities() {
    if (deleting_all_states()) {
        if (old_entity_ == nullptr && new_entity_)
            surviving_entities()->add(new_entity_);
        else if (new_entity_ == nullptr && old_entity_)
            surviving_entities()->remove(old_entity_);
    }
    // A pending image is its recorder's, never freed here.
    if (old_entity_ && !(pending_count != 0 && settle_pending(this)))
        delete old_entity_;
    if (new_entity_ && new_entity_->rollback_ptr_ == this)
        new_entity_->rollback_ptr_ = nullptr;
}

BULLETIN::~BULLETIN() { release(); }

void BULLETIN::delete_chain(BULLETIN *b) {
    // Each bulletin's deletion touches the entities it names, scattered in memory: they are
    // asked for some bulletins ahead (the bulletins themselves further ahead still) so that
    // the misses overlap.
    BULLETIN *ahead = b;
    for (int i = 0; i < 8 && ahead; ++i)
        ahead = ahead->next_;
    BULLETIN *further = ahead;
    for (int i = 0; i < 8 && further; ++i)
        further = further->next_;
    free_list_desc &list = bulletin_list();
    // The bulletins freed, chained newest first, handed to their list in one run at the end
    // where each discard would have been a quick one.
    free_list_data *const run = list.data && list.data->run_discard_quick() ? list.data : nullptr;
    void *newest = nullptr;
    void *const oldest = b;
    int freed = 0;
    while (b) {
        if (further) {
            __builtin_prefetch(further->next_);
            further = further->next_;
        }
        if (ahead) {
            __builtin_prefetch(ahead->old_entity_);
            __builtin_prefetch(ahead->new_entity_);
            ahead = ahead->next_;
        }
        BULLETIN *n = b->next_;
        // As delete b, without the calls: nothing is left in the bulletin for its destructor.
        // The whole chain goes, each bulletin as the first of what is left: its links are left
        // as they are (none of its bulletins is read again but the next, for its own next).
        b->release_entities();
        if (run != nullptr) {
            static_assert(sizeof(BULLETIN) >= sizeof(void *), "a free bulletin holds its link");
            __builtin_memcpy((void *)b, &newest, sizeof newest);
            newest = b;
            ++freed;
        } else {
            entity_discard(list, b, sizeof(BULLETIN));
        }
        b = n;
    }
    if (run != nullptr)
        run->discard_run(newest, oldest, freed);
}

void BULLETIN::swap(ENTITY *a, ENTITY *b) {
    size_t n = (size_t)a->size();
    if (n > swap_buffer_size) {
        unsigned char *grown = (unsigned char *)malloc(n);
        if (grown == nullptr) {
            sys_error(FREE_STORE_OVERFLOW);
            return;
        }
        free(swap_buffer);
        swap_buffer = grown;
        swap_buffer_size = n;
    }
    // The whole object moves, virtual table included: entity classes are relocatable.
    memcpy(swap_buffer, (void const *)a, n);
    memcpy((void *)a, (void const *)b, n);
    memcpy((void *)b, swap_buffer, n);
}

void BULLETIN::roll() {
    switch (type()) {
    case CREATE_BULLETIN:
        new_entity_->roll_notify(CREATE_BULLETIN, nullptr);
        old_entity_ = new_entity_;
        new_entity_ = nullptr;
        // Lost again: marked as any lost entity is.
        old_entity_->rollback_ptr_ = this;
        break;
    case CHANGE_BULLETIN:
        new_entity_->roll_notify(CHANGE_BULLETIN, old_entity_);
        if (tracing())
            obri_fprintf(debug_file_ptr, "exchanging records\n");
        swap(old_entity_, new_entity_);
        break;
    case DELETE_BULLETIN:
        old_entity_->roll_notify(DELETE_BULLETIN, nullptr);
        new_entity_ = old_entity_;
        old_entity_ = nullptr;
        // Back in the model: its next change is recorded afresh.
        if (new_entity_->rollback_ptr_ == this)
            new_entity_->rollback_ptr_ = nullptr;
        break;
    case NO_BULLETIN:
        break;
    }
}


ENTITY *BULLETIN::copy_of_image(ENTITY const *image) {
    return free_list_uncounted([image] {
        logging_off_scope off;
        return image->make_copy();
    });
}

BULLETIN *BULLETIN::record_with_image(ENTITY *e, ENTITY *image) {
    // Where the copy would raise for want of a board, or too many are pending, the copy is
    // made.
    BULLETIN_BOARD *bb = pending_count < most_pending && !restoring_history ? current_bb() : nullptr;
    if (bb == nullptr)
        return nullptr;
    // The copy's allocation: its poll comes before anything is recorded, as it did.
    free_list_count_allocation();
    // Should making the bulletin raise, the copy would have been freed.
    struct count_on_raise {
        bool kept = false;
        ~count_on_raise() {
            if (!kept)
                free_list_count_discard();
        }
    } count;
    // The bulletin points both at itself, as it would the copy and e.
    memcpy((void *)image, (void const *)e, (size_t)e->size());
    BULLETIN *b = new BULLETIN(image, e, bb);
    count.kept = true;
    pending_images[pending_count++] = b;
    return b;
}

void BULLETIN::keep_image(BULLETIN *b) {
    if (pending_count == 0 || !settle_pending(b))
        return;
    b->old_entity_ = copy_of_image(b->old_entity_);
}

void BULLETIN::make_delete() {
    history_edit_scope edit;
    if (pending_count != 0 && settle_pending(this)) {
        ENTITY *image = old_entity_;
        ENTITY *e = new_entity_;
        size_t const n = (size_t)e->size();
        old_entity_ = e;
        new_entity_ = nullptr;
        if (memcmp((void const *)image, (void const *)e, n) == 0) {
            // Nothing changed since the image: the copy would just have been freed.
            free_list_count_discard();
        } else {
            // As the exchange with a copy: e takes back its contents, and the copy, holding the
            // contents the change left, is freed.
            ENTITY *copy = copy_of_image(image);
            memcpy((void *)copy, (void const *)e, n);
            memcpy((void *)e, (void const *)image, n);
            delete copy;
        }
    } else if (old_entity_) {
        // A change in this board: the entity takes back its contents from before the board
        // (unless nothing changed since the copy, as when a deletion backs up what it loses
        // and loses it at once: the exchange would then move the same bytes).
        if (memcmp((void const *)old_entity_, (void const *)new_entity_, (size_t)old_entity_->size()) != 0)
            swap(old_entity_, new_entity_);
        ENTITY *copy = old_entity_;
        old_entity_ = new_entity_;
        new_entity_ = nullptr;
        delete copy;
    } else {
        // A creation in this board: nothing is left to record.
        if (BULLETIN_BOARD *bb = current_bb())
            bb->remove(this);
        ENTITY *e = new_entity_;
        new_entity_ = nullptr;
        delete e;
        delete this;
    }
    edit.end();
}

void BULLETIN::set_new_bulletin(ENTITY *e) {
    next_ = previous_ = nullptr;
    old_entity_ = nullptr;
    new_entity_ = e;
}

void BULLETIN::clear_entities() {
    if (old_entity_ && old_entity_->rollback_ptr_ == this)
        old_entity_->rollback_ptr_ = nullptr;
    if (new_entity_ && new_entity_->rollback_ptr_ == this)
        new_entity_->rollback_ptr_ = nullptr;
    new_entity_ = nullptr;
}

void BULLETIN::debug(FILE *fp) const {
    if (fp == nullptr)
        return;
    debug_pointer(this, fp);
    switch (type()) {
    case NO_BULLETIN:
        obri_fprintf(fp, ": null");
        break;
    case CREATE_BULLETIN:
        obri_fprintf(fp, ": create %s ", new_entity_->type_name());
        debug_pointer(new_entity_, fp);
        break;
    case CHANGE_BULLETIN:
        obri_fprintf(fp, ": change %s ", old_entity_->type_name());
        debug_pointer(old_entity_, fp);
        obri_fprintf(fp, " to ");
        debug_pointer(new_entity_, fp);
        break;
    case DELETE_BULLETIN:
        obri_fprintf(fp, ": delete %s ", old_entity_->type_name());
        debug_pointer(old_entity_, fp);
        break;
    }
    obri_fprintf(fp, " next ");
    debug_pointer(next_, fp);
    obri_fprintf(fp, " previous ");
    debug_pointer(previous_, fp);
    obri_fprintf(fp, "\n");
}
