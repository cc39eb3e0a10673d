#pragma once
// The answers of recent two-key look-ups that find_diadic_function_entry keeps, by registry and
// keys, and their probe in line for the intersectors' dispatch, which asks once a call.

#include <stdint.h>

#include "kernel/kernutil/registry/polyadic_function.h"

struct diadic_answer {
    polyadic_function_header const *header;
    int key1, key2;
    unsigned long generation;
    diadic_function_entry *entry;
};

constexpr unsigned diadic_answer_slots = 64;
extern diadic_answer diadic_answers[diadic_answer_slots];

// Bumped whenever any registry gains or loses an entry: a remembered answer stands only while
// the generation it was found in is current.
extern unsigned long polyadic_registry_generation;

inline unsigned diadic_answer_slot(int key1, int key2, polyadic_function_header const *header) {
    return ((unsigned)key1 * 37u + (unsigned)key2 + (unsigned)((uintptr_t)header >> 4)) % diadic_answer_slots;
}

// find_diadic_function_entry, a remembered answer taken here.
inline diadic_function_entry *find_diadic_function_entry_quick(int key1, int key2,
                                                               polyadic_function_header *header) {
    diadic_answer const &a = diadic_answers[diadic_answer_slot(key1, key2, header)];
    if (a.generation == polyadic_registry_generation && a.header == header && a.key1 == key1 && a.key2 == key2)
        return a.entry;
    return find_diadic_function_entry(key1, key2, header);
}
