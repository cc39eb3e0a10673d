/*
 * Keeps the parser's law prototypes on one global chain, which a node joins when constructed and
 * leaves when destroyed.
 */
#include "kernel/kernutil/law/law_list.h"

#include "kernel/kernutil/law/law.h"

namespace {
law_list *law_prototypes = nullptr;  // constant-initialised: ready for the first registration
}  // namespace

law_list::law_list(law *l) : prototype(l), next(law_prototypes) { law_prototypes = this; }

law_list::~law_list() {
    // Walks the links instead of the nodes, so the head needs no special case.
    for (law_list **link = &law_prototypes; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

law_list *law_list_head() { return law_prototypes; }

void clear_law_list() {
    while (law_prototypes) {
        law_list *n = law_prototypes;
        // Read before the delete, after which the node is gone.
        law *proto = n->prototype;
        delete n;  // unlinks it
        if (proto)
            proto->remove();
    }
}
