/*
 * Each constructor links its new entry into the matching list of the region or cell passed in, so
 * a plain `new` is enough to file an object. The owner is dereferenced unchecked and must not be
 * null.
 */
#include "hidlines/phl_hd_model/view_model.h"

namespace {

// Directly after the list's first entry (the first made stays first).
template <class E, class L>
void after_first(L *&head, E *entry) {
    if (head == nullptr) {
        entry->next = nullptr;
        head = entry;
    } else {
        // Later entries go in ahead of earlier ones: adding A, B, C leaves A, C, B.
        entry->next = head->next;
        head->next = entry;
    }
}

}  // namespace

NODE_OF_REGION::NODE_OF_REGION(HREGION *region, ENODE *n) : next(nullptr), node(n) {
    after_first(region->nodes, this);
}

SEDGE_OF_REGION::SEDGE_OF_REGION(HREGION *region, SEDGE *s) : next(nullptr), sedge(s) {
    after_first(region->sedges, this);
}

SFACE_OF_REGION::SFACE_OF_REGION(HREGION *region, SFACE *f) : next(nullptr), sface(f) {
    after_first(region->sfaces, this);
}

NODE_IN_PCELL::NODE_IN_PCELL(PCELL *cell, ENODE *n) : node(n), next(nullptr) { after_first(cell->nodes, this); }

SEDGE_IN_PCELL::SEDGE_IN_PCELL(PCELL *cell, SEDGE *s) : sedge(s), next(nullptr) { after_first(cell->sedges, this); }

MEDGE_IN_PCELL::MEDGE_IN_PCELL(PCELL *cell, MEDGE *m) : medge(m), next(nullptr) { after_first(cell->medges, this); }
