/*
 * Hands out 8-aligned storage from a chain of blocks, filling the newest from its front. Large
 * requests get blocks of their own in the same chain, and the destructor walks that chain to free
 * everything. Each block records what it added to the memory counters, so the same amount is taken
 * off again.
 */
#include "hidlines/phl_talloc/temp_allocator.h"

#include <stdlib.h>

#include "hidlines/phl_compute/phl_memory.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/heap_errmod.h"

// The header comes first so that the storage after it is 8-aligned on every platform.
struct temp_allocator::block {
    block *link;
    // Bytes left at the end of storage; with 8144 of 8168 free, the next record starts at offset
    // 24.
    uint32_t free;
    uint32_t counted;  // what the memory counters hold for it
    alignas(8) unsigned char storage[block_storage];
};

namespace {

typedef void *(*block_fn)(size_t);
constinit block_fn block_hook = nullptr;

// A block with room for storage bytes, or null when refused.
temp_allocator::block *new_block(temp_allocator::block *link, uint32_t storage, uint32_t counted) {
    size_t const bytes = offsetof(temp_allocator::block, storage) + (storage > temp_allocator::block_storage
                                                                         ? storage
                                                                         : temp_allocator::block_storage);
    void *p = block_hook ? block_hook(bytes) : malloc(bytes);
    if (p == nullptr)
        return nullptr;
    auto *b = static_cast<temp_allocator::block *>(p);
    b->link = link;
    b->free = storage;
    b->counted = counted;
    more_memory(counted);
    return b;
}

void *refused() {
    obri_fprintf(debug_file_ptr, "sys_error (PHL_MEMORY_EXHAUSTED)\n");
    sys_error(FREE_STORE_OVERFLOW);
    return nullptr;
}

}  // namespace

void set_temp_allocator_block_hook(void *(*allocate_block)(size_t)) { block_hook = allocate_block; }

// A refused first block leaves newest_ null without raising; allocate then asks again.
temp_allocator::temp_allocator() : newest_(new_block(nullptr, block_storage, block_count)) {}

temp_allocator::~temp_allocator() {
    while (block *b = newest_) {
        newest_ = b->link;
        less_memory((int)b->counted);
        free(b);
    }
}

temp_allocator &temp_allocator::operator=(temp_allocator const &other) {
    newest_ = other.newest_;
    return *this;
}

void *temp_allocator::allocate(unsigned size) {
    // Rounds up to a multiple of 8, so 13 becomes 16. A size within 7 of the 32-bit limit wraps to
    // 0 and is caught below.
    uint32_t const raised = (size + 7u) & ~7u;
    if (raised < size)  // wrapped
        return refused();
    if (raised > block_storage) {
        // Its own block, behind the newest so that the newest keeps serving small requests.
        block *own = new_block(newest_ ? newest_->link : nullptr, raised, raised);
        if (own == nullptr)
            return refused();
        // Marked full, because the offset formula for small requests holds only for blocks of the
        // standard size. If this becomes the newest block, the next small request opens another.
        own->free = 0;
        if (newest_)
            newest_->link = own;
        else
            newest_ = own;
        return own->storage;
    }
    if (newest_ == nullptr || newest_->free < raised) {
        // What was left in the previous block stays unused: with 16 bytes free, a request for 24
        // starts a new block.
        block *b = new_block(newest_, block_storage, block_count);
        if (b == nullptr)
            return refused();
        newest_ = b;
    }
    void *p = newest_->storage + (block_storage - newest_->free);
    newest_->free -= raised;
    return p;
}
