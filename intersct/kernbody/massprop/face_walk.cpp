/*
 * Trims the seam curve of a closed surface to a face and keeps the resulting crossings in the
 * seam_crossings object, whose destructor frees them.
 */
#include "intersct/kernbody/massprop/face_walk.h"

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/makeint/trim_line.h"

seam_crossings::~seam_crossings() { delete_ff_int_list(list); }

void seam_crossings::find(FACE *face, surface const &sf, surf_surf_int *seam, surface const &cut) {
    ff_header *headers = nullptr;
    trim_line_to_face(face, NULL_REF, sf, seam, headers, cut);
    for (ff_header *h = headers; h;) {
        ff_header *next = h->next;
        if (list == nullptr) {
            // Only the first header's list is kept. Clearing the header's pointer stops the delete
            // below from freeing it.
            list = h->ff_list;
            h->ff_list = nullptr;
        }
        delete_ff_int_list(h->ff_list);
        delete h;
        h = next;
    }
}
