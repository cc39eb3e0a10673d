#pragma once
// large_ptr_array: a growable array of untyped pointers indexed from 0 in order of addition.
// An item never moves once stored: up to 507 items live in one flat block allocated once at
// full size; past that the array grows a tree of eight-way array_branches nodes above its
// root, the old contents becoming child 0 of the new top node.
//
// The top node of a tree remembers the flat block that answered its last lookup, so forward
// scans of restore and copy tables stay in one block without descending. That memory uses
// process-wide state during the descent: lookups of different arrays must not interleave.

#include "kernel/kernutil/vector/null_ref.h"

class array_branches;

class large_ptr_array {
    friend class array_branches;

    void **block;             // the flat block of a depth-0 array
    array_branches *branches; // the top node of a deeper array
    int count;                // items in block
    int depth;
    int full;                 // as many items as the depth allows

    void grow();

public:
    large_ptr_array();
    ~large_ptr_array();
    large_ptr_array(large_ptr_array const &) = delete;
    large_ptr_array &operator=(large_ptr_array const &) = delete;

    // Stores the item, answers its index; full receives the flag after the addition.
    int add(void *item, int &full = NULL_REF);
    // The item at index; null when negative or not filled.
    void *operator[](int index) const;
    // Replaces a filled index; nothing otherwise.
    void set(int index, void *item);
    void clear();
    int empty() const { return block == nullptr && branches == nullptr; }

    // Enquiries for tests and checks.
    int get_depth() const { return depth; }
    int is_full() const { return full; }
};

// Items one flat block holds (507 at load).
extern int large_ptr_array_block_size;
// Indices a child of depth c covers: the integer part of 507 * 8.0^c.
int large_ptr_array_capacity(int c);
