#pragma once
// scan_list: the numbering of one mesh for saving and copying. Nodes, elements and mesh
// attributes refer to each other by their numbers here instead of by pointer: the lists give
// the numbers of a mesh being saved or copied (built lazily, at most once per pass), the arrays
// map the numbers of a mesh being restored or copied back to the new objects.
//
// Two meshes that refer to each other (a composite curve lying on a mesh surface) keep each
// other's numbering alive through note_use until both have finished their pass.

#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/void_list.h"
#include "kernel/meshhusk/mesh/large_ptr_array.h"

class NODE;
class ELEM;
class ATTRIB_MESH;
class msh_sur;
class com_cur;

// "scanlist": 30 traces the first user and the clearing of a numbering.
extern module_debug scanlist_module_header;

class scan_list {
    ENTITY_LIST node_list;
    ENTITY_LIST element_list;
    ENTITY_LIST attrib_list;
    large_ptr_array node_array;
    large_ptr_array element_array;
    large_ptr_array attrib_array;
    msh_sur *sur;
    com_cur *cur;
    int attribs_listed;
    VOID_LIST users;
    int use_count;

    void build_nodes();
    void build_elements();
    void build_attribs();

public:
    // Free-standing: filled by its maker.
    scan_list();
    // Of a surface or of a curve definition (the other null).
    scan_list(msh_sur *s, com_cur *c);
    ~scan_list();
    scan_list(scan_list const &) = delete;
    scan_list &operator=(scan_list const &) = delete;

    void add_node_list(NODE *n);
    void add_element_list(ELEM *e);

    void add_node(NODE *n);
    void add_element(ELEM *e);
    void add_attrib(ATTRIB_MESH *a);

    // The number, building the list first; -1 when absent or null.
    int lookup_node(NODE const *n);
    int lookup_element(ELEM const *e);
    int lookup_attrib(ATTRIB_MESH const *a);

    int count_node();
    int count_elem();
    int count_attrib();

    // The attribute numbered i (the list built first); null past the end.
    ATTRIB_MESH *get_attrib_from_list(int i);

    // The object stored under a number; null out of range.
    NODE *index_node(int i) const;
    ELEM *index_element(int i) const;
    ATTRIB_MESH *index_attrib(int i) const;

    // Empties the lists; attribs_listed stays set until note_use clears the numbering.
    void clear_lists();
    void clear_arrays();

    // Registers an absent user, unregisters a present one; the last to leave clears it all.
    void note_use(void const *user);

    int users_count() const { return use_count; }
    int attribs_are_listed() const { return attribs_listed; }
};
