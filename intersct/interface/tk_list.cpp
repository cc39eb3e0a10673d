/*
 * Keeps the links, the two ends, the count and one cursor of an intrusive list in step. Adding or
 * deleting at the cursor passes the end cases to the head and tail functions, so the end pointers
 * change only there. Walks, the sweep of reference_list included, move the shared cursor, so a
 * nested walk over the same list disturbs the outer one.
 */
#include "intersct/interface/tk_list.h"

#include <new>

int reference_list_object::dec_references() {
    if (references > 0)
        --references;
    return references;
}

int reference_list_object::sub_references(int n) {
    references -= n;
    if (references < 0)
        references = 0;
    return references;
}

tk_list_object *tk_list::head() { return current = head_obj; }

tk_list_object *tk_list::tail() { return current = tail_obj; }

tk_list_object *tk_list::next() {
    if (current)
        current = current->next;
    return current;
}

tk_list_object *tk_list::prev() {
    if (current)
        current = current->prev;
    return current;
}

void tk_list::add_head(tk_list_object *obj) {
    if (head_obj) {
        // Only the links between obj and the old head are written; obj->prev must already be null,
        // or a backward walk would run past the head.
        head_obj->prev = obj;
        obj->next = head_obj;
    } else
        tail_obj = obj;
    head_obj = obj;
    ++object_count;
}

void tk_list::add_tail(tk_list_object *obj) {
    if (tail_obj) {
        tail_obj->next = obj;
        obj->prev = tail_obj;
    } else
        head_obj = obj;
    tail_obj = obj;
    ++object_count;
}

void tk_list::add_after(tk_list_object *obj) {
    if (current == nullptr)
        return;
    // At the tail current->next is null, so the relinking below could not write through it.
    if (current == tail_obj) {
        add_tail(obj);
        return;
    }
    obj->prev = current;
    obj->next = current->next;
    current->next->prev = obj;
    current->next = obj;
    ++object_count;
}

void tk_list::add_before(tk_list_object *obj) {
    if (current == nullptr)
        return;
    if (current == head_obj) {
        add_head(obj);
        return;
    }
    obj->next = current;
    obj->prev = current->prev;
    current->prev->next = obj;
    current->prev = obj;
    ++object_count;
}

tk_list_object *tk_list::del_head() {
    tk_list_object *obj = head_obj;
    if (obj == nullptr)
        return nullptr;
    // The cursor is not touched here; del moves it off the object before calling this.
    head_obj = obj->next;
    if (head_obj)
        head_obj->prev = nullptr;
    else
        tail_obj = nullptr;
    --object_count;
    return obj;
}

tk_list_object *tk_list::del_tail() {
    tk_list_object *obj = tail_obj;
    if (obj == nullptr)
        return nullptr;
    tail_obj = obj->prev;
    if (tail_obj)
        tail_obj->next = nullptr;
    else
        head_obj = nullptr;
    --object_count;
    return obj;
}

tk_list_object *tk_list::del() {
    tk_list_object *obj = current;
    if (obj == nullptr)
        return nullptr;
    // Tested before the tail, so that deleting a sole object leaves the cursor null.
    if (obj == head_obj) {
        current = obj->next;
        return del_head();
    }
    if (obj == tail_obj) {
        current = obj->prev;
        return del_tail();
    }
    obj->prev->next = obj->next;
    obj->next->prev = obj->prev;
    --object_count;
    current = obj->next;
    return obj;
}

void reference_list::del_unreferenced_objects() {
    head();
    while (current) {
        // Every object in the list must be a reference_list_object. With counts A 1, B 0, C 0, B
        // goes and the cursor lands on C; C goes as the tail and the cursor falls back to A, whose
        // next is now null.
        if (static_cast<reference_list_object *>(current)->get_references() != 0) {
            next();
            continue;
        }
        // Removing the tail leaves the cursor on an object with references, which ends the walk.
        ::operator delete(static_cast<void *>(del()));
    }
}
