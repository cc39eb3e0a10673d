/*
 * Backs the records' operator new: each request goes to the model's or the cells' arena, whichever
 * pointer is set at that moment.
 */
#include "hidlines/phl_hd_model/view_model.h"

#include "hidlines/phl_compute/phl_compute.h"
#include "hidlines/phl_talloc/temp_allocator.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/heap_errmod.h"

constinit temp_allocator *phl_cell_allocator = nullptr;

namespace {

void *from(temp_allocator *arena, size_t bytes) {
    // Without an arena, raises the out-of-memory error instead of falling back to the heap, since
    // the records' operator delete frees nothing.
    if (arena == nullptr) {
        obri_fprintf(debug_file_ptr, "sys_error (PHL_MEMORY_EXHAUSTED)\n");
        sys_error(FREE_STORE_OVERFLOW);
        return nullptr;
    }
    return arena->allocate((unsigned)bytes);
}

}  // namespace

void *phl_model_storage(size_t bytes) { return from(phl_temp_allocator, bytes); }
void *phl_cell_storage(size_t bytes) { return from(phl_cell_allocator, bytes); }
