/*
 * Cuts curves at a face's boundary, in one call when sf2 is given and otherwise one record at a
 * time, with the headers joined in list order. In the second case a local guard holds the loop's
 * state, so that an exception leaves the list linked and no partial headers behind.
 */
#include "intersct/zk_husk/utils/trim_curves.h"

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/makeint/trim_line.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "kernel/kernint/intsfsf/surf_surf_int.h"

void zk_trim_curves_to_face(FACE *face, transf const &tr, surface const &sf, surface const &sf2,
                            surf_surf_int *&curves, ff_header *&headers) {
    headers = nullptr;
    if (curves == nullptr)
        return;
    if (!is_null_ref(sf2)) {
        trim_line_to_face(face, tr, sf, curves, headers, sf2);
        return;
    }
    // trim_line_to_face takes the first record off the list each time: its link is put back
    // after each call, also when the call raises, and the headers are chained in step.
    struct progress {
        ff_header *&headers;
        surf_surf_int *current = nullptr;
        surf_surf_int *current_next = nullptr;
        bool finished = false;
        ~progress() {
            if (current)
                current->next = current_next;
            if (!finished) {
                zk_delete_ff_header(headers);
                headers = nullptr;
            }
        }
    } p{headers};
    ff_header *tail = nullptr;
    // The step reads p.current_next because that was saved before the call could change one->next.
    for (surf_surf_int *one = curves; one; one = p.current_next) {
        p.current = one;
        p.current_next = one->next;
        ff_header *h = nullptr;
        trim_line_to_face(face, tr, sf, one, h, NULL_REF);
        one->next = p.current_next;
        // With the link restored, the guard has nothing to put back.
        p.current = nullptr;
        if (tail)
            tail->next = h;
        else
            headers = h;
        if (h)
            tail = h;
    }
    p.finished = true;
}

void zk_delete_ss_list(surf_surf_int *list) {
    while (list) {
        surf_surf_int *next = list->next;
        // next is read first; the cleared link keeps the delete from reaching the rest of the
        // list.
        list->next = nullptr;
        delete list;
        list = next;
    }
}
