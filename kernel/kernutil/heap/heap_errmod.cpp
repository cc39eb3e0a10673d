/*
 * Builds the message module of the heap directory from a fixed table of names and texts. A row's
 * place, counted from 0, is the number that the macros in heap_errmod.h pass to message_code.
 */
#include "kernel/kernutil/heap/heap_errmod.h"

namespace {
// New rows go just before the closing null pair. A row put in earlier would shift every code after
// it: FREELIST_IN_USE is row 11 here and 11 in the header.
message_list const heap_messages[] = {
    {"BAD_REALLOC", "Reallocation of object already allocated"},
    {"BAD_REQUEST", "Request for zero or negative length free store"},
    {"BAD_ARRAY", "Deleting a heap array allocated as an ordinary block"},
    {"BAD_ARRAY_ITEM", "Item size mismatch deleting an array"},
    {"BAD_ARRAY_LENGTH", "Length mismatch deleting an array"},
    {"DOUBLE_ALLOC", "Attempt to allocate an already allocated object"},
    {"DOUBLE_DELETE", "Attempt to delete an already deleted object"},
    {"FREE_STORE_OVERFLOW", "free store overflow"},
    {"NULL_FREE", "Attempt to free a NULL object"},
    {"TABLE_OVERFLOW", "Cannot extend memory allocation table"},
    {"WATCH_POINT", "Interrupt at memory allocation watch point"},
    {"FREELIST_IN_USE", "OBRI memory still in use after api_stop_modeller"},
    {nullptr, nullptr},
};
}  // namespace

message_module kernel_heap_errmod("kernel/kernutil/heap", heap_messages);
