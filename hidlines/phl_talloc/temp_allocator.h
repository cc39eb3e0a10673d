#pragma once
// An arena for the small records of one hidden-line computation: carved out of large blocks,
// never freed one by one, all freed with the allocator.

#include <stddef.h>
#include <stdint.h>

class temp_allocator {
public:
    // Storage per block, and what the memory counters count for one.
    static constexpr uint32_t block_storage = 8168;
    static constexpr uint32_t block_count = 8176;

    // Makes the first block.
    temp_allocator();
    // Frees every block, newest first.
    ~temp_allocator();
    temp_allocator(temp_allocator const &) = delete;
    // Shares the other's blocks (as the original does): only one of the two may be deleted.
    temp_allocator &operator=(temp_allocator const &other);

    // At least size bytes, 8-aligned. A block the runtime refuses writes
    // "sys_error (PHL_MEMORY_EXHAUSTED)\n" to the debug file and raises FREE_STORE_OVERFLOW, so
    // that no constructor runs on null. A request above a block's storage gets a block of its
    // own.
    void *allocate(unsigned size);
    // Nothing: storage comes back with the allocator.
    void deallocate(void *) {}

    struct block;

private:
    block *newest_;
};

// Test hook: the runtime allocation of a block (null: malloc).
void set_temp_allocator_block_hook(void *(*allocate_block)(size_t));
