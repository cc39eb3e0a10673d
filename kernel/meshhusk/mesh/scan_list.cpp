/*
 * Turns the objects of a mesh into numbers and numbers back into objects. The lists give an object
 * its position and are filled by walking the mesh's chains when a number or count is first asked
 * for; the arrays are filled by the caller in number order. Attributes are numbered from the
 * element and node lists, so those are built first. The numbering lasts while users are registered
 * through note_use, and the last one to leave empties everything.
 */
#include "kernel/meshhusk/mesh/scan_list.h"

#include <stdint.h>

#include "kernel/kerndata/attrib/attrib.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/meshhusk/mesh/com_cur.h"
#include "kernel/meshhusk/mesh/mesh_attrib.h"
#include "kernel/meshhusk/mesh/mesh_elem.h"
#include "kernel/meshhusk/mesh/mesh_node.h"
#include "kernel/meshhusk/surface/msh_sur.h"

module_debug scanlist_module_header("scanlist");

scan_list::scan_list() : scan_list(nullptr, nullptr) {}

scan_list::scan_list(msh_sur *s, com_cur *c) : sur(s), cur(c), attribs_listed(0), use_count(0) {}

scan_list::~scan_list() = default;

void scan_list::add_node_list(NODE *n) { node_list.add(n); }
void scan_list::add_element_list(ELEM *e) { element_list.add(e); }

void scan_list::add_node(NODE *n) { node_array.add(n); }
void scan_list::add_element(ELEM *e) { element_array.add(e); }
void scan_list::add_attrib(ATTRIB_MESH *a) { attrib_array.add(a); }

// A chain that comes back to an entry already listed has closed: the walk stops there.
void scan_list::build_nodes() {
    if (sur != nullptr) {
        for (P2NODE *n = sur->node(); n != nullptr; n = n->next())
            if (node_list.lookup(n) >= 0 || node_list.add(n) < 0)
                break;
    } else if (cur != nullptr) {
        // A curve's nodes are reached through its elements: the start of the first, then the end
        // of each. Elements A-B, B-C, C-D number A, B, C, D as 0 to 3. If the last one returns to
        // A, the list ignores the repeated node and three numbers remain.
        ELEM1D *first = cur->element();
        if (first == nullptr)
            return;
        if (first->start())
            node_list.add(first->start());
        // A repeated node does not end this walk, so the elements passed are remembered to stop on
        // a closed curve.
        ENTITY_LIST seen;
        for (ELEM *e = first; e != nullptr && seen.lookup(e) < 0; e = e->next()) {
            seen.add(e);
            if (is_ELEM1D(e) && static_cast<ELEM1D *>(e)->end())
                node_list.add(static_cast<ELEM1D *>(e)->end());
        }
    }
}

void scan_list::build_elements() {
    // The surface goes first if both owners are set. With neither, the list holds only what
    // add_element_list put there.
    ELEM *first = sur ? static_cast<ELEM *>(sur->element()) : cur ? static_cast<ELEM *>(cur->element()) : nullptr;
    for (ELEM *e = first; e != nullptr; e = e->next())
        if (element_list.lookup(e) >= 0 || element_list.add(e) < 0)
            break;
}

void scan_list::build_attribs() {
    // Set before the early return, so that a mesh without elements also counts as listed. A flag
    // is needed because an empty attribute list is a valid result, and going by its count would
    // repeat the whole walk at each request.
    attribs_listed = 1;
    if (element_list.count() == 0)
        build_elements();
    if (element_list.count() == 0)
        return;
    if (node_list.count() == 0)
        build_nodes();
    ENTITY_LIST seen;
    auto list_of = [&](ENTITY *owner) {
        for (ATTRIB *a = owner->attrib(); a != nullptr; a = a->next()) {
            // A chain that closes on itself ends; only mesh attributes carry mesh records.
            if (seen.lookup(a) >= 0)
                break;
            seen.add(a);
            if (is_ATTRIB_MESH(a) && static_cast<ATTRIB_MESH *>(a)->kept_with_mesh())
                attrib_list.add(a);
        }
    };
    // Elements come before nodes, which fixes the numbers: two kept attributes on the first
    // element and one on a node become 0, 1 and 2. Attributes that are not kept with the mesh get
    // no number, so looking them up gives -1.
    for (int i = 0; i < element_list.count(); ++i)
        list_of(element_list[i]);
    for (int i = 0; i < node_list.count(); ++i)
        list_of(node_list[i]);
}

int scan_list::lookup_node(NODE const *n) {
    if (n == nullptr)
        return -1;
    // An empty list stands for one not built yet. Nodes added by hand beforehand therefore
    // suppress the walk, and the list is taken as it is.
    if (node_list.count() == 0)
        build_nodes();
    return node_list.lookup(n);
}

int scan_list::lookup_element(ELEM const *e) {
    if (e == nullptr)
        return -1;
    if (element_list.count() == 0)
        build_elements();
    return element_list.lookup(e);
}

int scan_list::lookup_attrib(ATTRIB_MESH const *a) {
    if (!attribs_listed)
        build_attribs();
    if (a == nullptr)
        return -1;
    return attrib_list.lookup(a);
}

int scan_list::count_node() {
    if (node_list.count() == 0)
        build_nodes();
    return node_list.count();
}

int scan_list::count_elem() {
    if (element_list.count() == 0)
        build_elements();
    return element_list.count();
}

int scan_list::count_attrib() {
    if (!attribs_listed)
        build_attribs();
    return attrib_list.count();
}

ATTRIB_MESH *scan_list::get_attrib_from_list(int i) {
    if (!attribs_listed)
        build_attribs();
    // The cast below holds because build_attribs lists nothing but mesh attributes.
    if (i < 0 || i >= attrib_list.count())
        return nullptr;
    return static_cast<ATTRIB_MESH *>(attrib_list[i]);
}

NODE *scan_list::index_node(int i) const { return static_cast<NODE *>(node_array[i]); }
ELEM *scan_list::index_element(int i) const { return static_cast<ELEM *>(element_array[i]); }
ATTRIB_MESH *scan_list::index_attrib(int i) const { return static_cast<ATTRIB_MESH *>(attrib_array[i]); }

void scan_list::clear_lists() {
    node_list.clear();
    element_list.clear();
    attrib_list.clear();
}

void scan_list::clear_arrays() {
    node_array.clear();
    element_array.clear();
    attrib_array.clear();
}

// Works as a toggle: the same user calling twice has entered and left. With users A and B the
// calls A, B, A, B bring the count to 1, 2, 1, 0, and only the last one clears. The address serves
// for comparison alone.
void scan_list::note_use(void const *user) {
    bool const tracing = scanlist_module_header.level >= DEBUG_DETAILS && debug_file_ptr != nullptr;
    if (users.lookup(user) < 0) {
        if (tracing && use_count == 0)
            obri_fprintf(debug_file_ptr, "Using scanlist %lld\n", (long long)(intptr_t)this);
        users.add(const_cast<void *>(user));
        ++use_count;
        return;
    }
    users.remove(user);
    if (--use_count > 0)
        return;
    if (tracing)
        obri_fprintf(debug_file_ptr, "Clearing scanlist %lld\n", (long long)(intptr_t)this);
    clear_lists();
    clear_arrays();
    // Without this reset the next pass would take the emptied attribute list for a finished one.
    attribs_listed = 0;
    users.clear();
    use_count = 0;
}
