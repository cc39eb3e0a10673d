/*
 * Finds the capacity a growable array moves to, doubling in long so that passing INT_MAX is
 * noticed: 32 slots asked for 100 give 128.
 */
#include "kernel/zk_husk/history/afc_slot_block.h"

#include <limits.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/heap/heap_errmod.h"

int afc_grown_capacity(int capacity, int n) {
    long c = capacity > 0 ? capacity : 32;
    while (c < n)
        c *= 2;
    if (c > INT_MAX) {
        sys_error(FREE_STORE_OVERFLOW);
        return 0;
    }
    return (int)c;
}
