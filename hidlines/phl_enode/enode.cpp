/*
 * Keeps the nodes in one file-wide list and answers whether a node lies on a face by asking the
 * sedges linked to it. A SEDGE_TO_NODE links itself to its node as it is constructed.
 */
#include "hidlines/phl_hd_model/view_model.h"

namespace {

constinit phl_record_list<ENODE> nodes;

}  // namespace

ENODE::ENODE(::position const &p, int k)
    : next(nullptr), number(nodes.count), kind(k), position(p), visibility(0), sedges(nullptr) {
    // The number was taken from the count before this append, so numbers follow creation order.
    nodes.append(this);
}

int ENODE::coincident_with(ENODE const *other) const {
    if (other == this)
        return 1;
    // A distance of exactly resabs is not coincident.
    return other != nullptr && (position - other->position).len_sq() < resabs * resabs;
}

int ENODE::on_sface(SFACE const *sface) const {
    for (SEDGE_TO_NODE const *e = sedges; e; e = e->next)
        if (e->sedge && e->sedge->on_sface(sface))
            return 1;
    return 0;
}

int ENODE::on_hface(HFACE const *hface) const {
    for (SEDGE_TO_NODE const *e = sedges; e; e = e->next)
        if (e->sedge && e->sedge->on_hface(hface))
            return 1;
    return 0;
}

SEDGE_TO_NODE::SEDGE_TO_NODE(ENODE *node, SEDGE *s) : sedge(s), next(nullptr) {
    if (node->sedges == nullptr) {
        node->sedges = this;
    } else {
        // The head stays first: links A, B become A, C, B.
        next = node->sedges->next;
        node->sedges->next = this;
    }
}

ENODE *first_node_of_list() { return nodes.first; }
ENODE *last_node_of_list() { return nodes.last; }
int number_of_nodes() { return nodes.count; }

ENODE *node_with_number(int n) {
    for (ENODE *e = nodes.first; e; e = e->next)
        if (e->number == n)
            return e;
    return nullptr;
}

void delete_list_of_nodes() { nodes.clear(); }
