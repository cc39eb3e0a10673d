#pragma once
// What every fuzz target shares: the modeller started once per process, one input as a read
// stream, the form of a save file told from its first bytes, and the check that an input left
// nothing behind (every free-list item back, history dropped).

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

class ENTITY_LIST;

namespace fuzz {

// Starts the modeller the first time; later calls do nothing.
void start_modeller_once();

// The input as a stream open for reading (never null; an empty input is an empty stream).
class input_stream {
    FILE *fp_;
    char *copy_;

public:
    input_stream(uint8_t const *data, size_t size);
    ~input_stream();
    input_stream(input_stream const &) = delete;
    input_stream &operator=(input_stream const &) = delete;
    FILE *fp() const { return fp_; }
};

enum file_form { text_form, binary_form, old_binary_form };
// As `obri info` tells it: the tagged magic text, digits of a text header, else old binary.
file_form form_of(uint8_t const *data, size_t size);

// Deletes every live entity of the list, each in its own api call (an error is fine: a
// damaged file may list an entity that another one reaches). An entity that an earlier call
// lost with what it was given (an attribute with its owner, a face with its body) is gone from
// the model, though only history says so, and is passed by: deleting it again would lose a
// record that a bulletin owns, as a caller that deletes through a freed pointer. lost holds
// what is gone (what the calls lose joins it).
void delete_all(ENTITY_LIST &list, ENTITY_LIST &lost);
void delete_all(ENTITY_LIST &list);
// Every entity a restore made that is still in the model, as a caller deletes them all (a
// damaged file may hand back a point no one uses, or a transform no body names): the
// deletable ones, then those nothing holds any more, then what no owner took along;
// attributes go with their owners and geometry with its last use.
void delete_made(ENTITY_LIST &made, ENTITY_LIST &lost);
// The entities the last api call made (the creations its delta state recorded).
void made_by_last_call(ENTITY_LIST &made);
// The list grows by what its entities reach (those of lost not followed).
void add_reached(ENTITY_LIST &list, ENTITY_LIST const &lost);
// Aborts (a finding) when the restore made an entity its list does not reach.
void check_reached(ENTITY_LIST const &list, ENTITY_LIST const &made);
// Asks every surface entity made for its surface, as a caller's first use does: what a restored
// surface left to first use (a blend's approximation) is made from the damaged data too. An
// error it raises is the refusal a caller would meet.
void use_surfaces(ENTITY_LIST const &made);

// Where one input starts: history dropped, the items in use counted.
class clean_scope {
    int in_use_;
    // Items in use by free list, to name the lists that differ.
    static constexpr int max_lists = 256;
    int by_list_[max_lists];

public:
    clean_scope();
    // Drops history, then aborts (a finding) when items are still in use or an error trap
    // was left open.
    ~clean_scope();
    clean_scope(clean_scope const &) = delete;
    clean_scope &operator=(clean_scope const &) = delete;
};

}  // namespace fuzz
