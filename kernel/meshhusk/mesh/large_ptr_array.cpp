/*
 * Stores pointers in flat blocks and, past one block, in a tree of eight-way nodes whose children
 * are themselves arrays, so adding, reading and replacing recurse between the two classes. Indices
 * stay dense: a child fills completely before its next sibling gets an item, which lets a lookup
 * find the child from the capacity alone. The top node keeps the block that answered last, passed
 * up from the leaf through file-wide variables during the descent.
 */
#include "kernel/meshhusk/mesh/large_ptr_array.h"

#include <math.h>
#include <stdlib.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/freelist.h"
#include "kernel/kernutil/heap/heap_errmod.h"

// The index splits are computed from this value, so changing it while an array holds items would
// send its indices to the wrong child.
int large_ptr_array_block_size = 507;

// Gives 507 for depth 0, 4056 for depth 1 and 32448 for depth 2.
int large_ptr_array_capacity(int c) { return (int)(large_ptr_array_block_size * pow(8.0, c)); }

namespace {
// Set while a top node may use its lookup memory; inner nodes see it off.
int lookup_memory_on = 1;
// Where the flat array that answers a tree lookup records itself; null outside one.
large_ptr_array const **answer_block = nullptr;
int *answer_offset = nullptr;

free_list_desc &branches_free_list();

void record_answer(large_ptr_array const *a, int offset) {
    if (answer_block != nullptr) {
        *answer_block = a;
        *answer_offset = offset;
    }
}
}  // namespace

class array_branches {
    friend class large_ptr_array;

    large_ptr_array children[8];
    large_ptr_array const *last_block;
    int last_index;
    int last_offset;

    explicit array_branches(int child_depth) : last_block(nullptr), last_index(0), last_offset(0) {
        for (large_ptr_array &c : children)
            c.depth = child_depth;
    }
    ~array_branches() = default;

    static void *operator new(size_t) { return branches_free_list().allocate(); }
    static void operator delete(void *p) { branches_free_list().discard(p); }

    int add(void *item, int &full);
    void *lookup(int index);
    void set(int index, void *item);
};

namespace {
free_list_desc &branches_free_list() {
    static free_list_desc list("array_branches", (int)sizeof(array_branches));
    return list;
}

// Registered at load so that the list is known before the first tree.
struct array_branches_list_at_load {
    array_branches_list_at_load() { branches_free_list(); }
} array_branches_list_made;
}  // namespace

// Places the item in the first child with room and turns the child's answer into an index of this
// node. With children of 507, an item landing at place 3 of child 2 gets 2 * 507 + 3 = 1017. Only
// the filling of child 7 makes the node full.
int array_branches::add(void *item, int &full) {
    int const cap = large_ptr_array_capacity(children[0].depth);
    for (int i = 0; i < 8; ++i) {
        if (children[i].full)
            continue;
        int child_full = 0;
        int const r = children[i].add(item, child_full);
        full = (child_full && i == 7);
        return i * cap + r;
    }
    // The owner grows before adding to a full node.
    full = 1;
    return -1;
}

void *array_branches::lookup(int index) {
    bool const top = lookup_memory_on != 0;
    if (top) {
        if (last_block != nullptr) {
            // If index 600 was answered at offset 93 of a block, index 602 gives 602 - 600 + 93 =
            // 95 in the same block. The range test sends anything outside that block down the
            // tree.
            int const k = index - last_index + last_offset;
            if (k >= 0 && k < last_block->count)
                return last_block->block[k];
        }
        last_index = index;
        lookup_memory_on = 0;
        answer_block = &last_block;
        answer_offset = &last_offset;
    }
    void *result = nullptr;
    int const cap = large_ptr_array_capacity(children[0].depth);
    int i = 0;
    if (index >= 0)
        while (i < 8 && index >= (i + 1) * cap)
            ++i;
    if (i < 8) {
        result = children[i][index - i * cap];
    } else if (top) {
        // No child was asked, so no leaf has recorded an answer; the old block must be dropped
        // because last_index has already moved.
        last_block = nullptr;
    }
    if (top) {
        lookup_memory_on = 1;
        answer_block = nullptr;
        answer_offset = nullptr;
    }
    return result;
}

void array_branches::set(int index, void *item) {
    if (index < 0)
        return;
    int const cap = large_ptr_array_capacity(children[0].depth);
    int const i = index / cap;
    if (i < 8)
        children[i].set(index - i * cap, item);
}

large_ptr_array::large_ptr_array() : block(nullptr), branches(nullptr), count(0), depth(0), full(0) {}

large_ptr_array::~large_ptr_array() { clear(); }

void large_ptr_array::clear() {
    if (block != nullptr)
        free(block);
    else if (branches != nullptr)
        delete branches;
    block = nullptr;
    branches = nullptr;
    count = 0;
    depth = 0;
    full = 0;
}

// Moves the current contents under a new top node as its child 0, which is marked full so that the
// next item goes to child 1. Block and branches change hands, so this array must let go of them or
// both would free them. The first item after a full flat block gets index 1 * 507 + 0 = 507.
void large_ptr_array::grow() {
    array_branches *top = new array_branches(depth);
    large_ptr_array &first = top->children[0];
    first.block = block;
    first.branches = branches;
    first.depth = depth;
    first.count = large_ptr_array_block_size;
    first.full = 1;
    block = nullptr;
    branches = top;
    full = 0;
    count = 0;
    ++depth;
}

int large_ptr_array::add(void *item, int &full_out) {
    if (full)
        grow();
    int result;
    if (block == nullptr && branches == nullptr) {
        if (depth == 0) {
            void **b = static_cast<void **>(malloc(sizeof(void *) * (size_t)large_ptr_array_block_size));
            if (b == nullptr)
                sys_error(FREE_STORE_OVERFLOW);
            block = b;
            block[0] = item;
            count = 1;
            full = (count == large_ptr_array_block_size);
            result = 0;
        } else {
            // An empty child above depth 0 gets its node only with its first item.
            branches = new array_branches(depth - 1);
            int f = 0;
            result = branches->add(item, f);
            full = f;
        }
    } else if (block != nullptr) {
        block[count] = item;
        result = count++;
        if (count == large_ptr_array_block_size)
            full = 1;
    } else {
        int f = 0;
        result = branches->add(item, f);
        if (f)
            full = 1;
    }
    if (!is_null_ref(full_out))
        full_out = full;
    return result;
}

void *large_ptr_array::operator[](int index) const {
    if (block != nullptr) {
        if (index >= 0 && index < count) {
            record_answer(this, index);
            return block[index];
        }
        record_answer(nullptr, 0);
        return nullptr;
    }
    if (branches != nullptr)
        return branches->lookup(index);
    record_answer(nullptr, 0);
    return nullptr;
}

void large_ptr_array::set(int index, void *item) {
    if (block != nullptr) {
        if (index >= 0 && index < count)
            block[index] = item;
    } else if (branches != nullptr) {
        branches->set(index, item);
    }
}
