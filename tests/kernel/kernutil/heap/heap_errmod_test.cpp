/*
 * Checks the heap error module against a full list of its messages: identifier, text, module name
 * and position. The expected list must stay in the module's own order, since entry i is compared
 * with message_code(i).
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/kernutil/errorsys/errmsg.h"
#include "kernel/kernutil/heap/heap_errmod.h"

TEST(HeapErrors, ModuleAndTable) {
    EXPECT_STREQ(kernel_heap_errmod.module(), "kernel/kernutil/heap");
    // A new message changes this count, the expected list and the index past the end tested last.
    EXPECT_EQ(kernel_heap_errmod.count(), 12);
    struct {
        int number;
        char const *ident;
        char const *text;
    } const expected[] = {
        {BAD_REALLOC, "BAD_REALLOC", "Reallocation of object already allocated"},
        {BAD_REQUEST, "BAD_REQUEST", "Request for zero or negative length free store"},
        {BAD_ARRAY, "BAD_ARRAY", "Deleting a heap array allocated as an ordinary block"},
        {BAD_ARRAY_ITEM, "BAD_ARRAY_ITEM", "Item size mismatch deleting an array"},
        {BAD_ARRAY_LENGTH, "BAD_ARRAY_LENGTH", "Length mismatch deleting an array"},
        {DOUBLE_ALLOC, "DOUBLE_ALLOC", "Attempt to allocate an already allocated object"},
        {DOUBLE_DELETE, "DOUBLE_DELETE", "Attempt to delete an already deleted object"},
        {FREE_STORE_OVERFLOW, "FREE_STORE_OVERFLOW", "free store overflow"},
        {NULL_FREE, "NULL_FREE", "Attempt to free a NULL object"},
        {TABLE_OVERFLOW, "TABLE_OVERFLOW", "Cannot extend memory allocation table"},
        {WATCH_POINT, "WATCH_POINT", "Interrupt at memory allocation watch point"},
        {FREELIST_IN_USE, "FREELIST_IN_USE", "OBRI memory still in use after api_stop_modeller"},
    };
    int i = 0;
    for (auto const &e : expected) {
        EXPECT_EQ(e.number, kernel_heap_errmod.message_code(i)) << e.ident;
        // These lookups go by error number alone, so they also show that the module can be found
        // from its codes.
        EXPECT_STREQ(find_err_ident(e.number), e.ident);
        EXPECT_STREQ(find_err_mess(e.number), e.text);
        EXPECT_STREQ(find_err_module(e.number), "kernel/kernutil/heap");
        ++i;
    }
    // Valid indices run from 0 to 11; the first one past them gives null.
    EXPECT_EQ(kernel_heap_errmod.message(12), nullptr);
}
