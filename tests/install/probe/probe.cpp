// Linked against crossings alone and calling only the core library: crossings must still be
// loaded, its options registered at load.

#include <stdio.h>

#include "kernel/kernutil/option/option.h"

int main() {
    if (find_option("d3_inttoto") == nullptr) {
        fprintf(stderr, "the crossings library was not loaded\n");
        return 1;
    }
    printf("crossings loaded\n");
    return 0;
}
