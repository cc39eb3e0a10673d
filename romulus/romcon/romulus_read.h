#pragma once
// The transmit-file reader: a header, a schema declaring the record types and their
// properties, data statistics, then numbered records. The tables it fills are process-wide
// (one reading at a time) and live from the schema to remove_schema.

#include <stdio.h>

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/vector/box.h"

class BODY;

// Value types of a property.
enum rom_value_type { ROM_INTEGER = 1, ROM_REAL = 2, ROM_POINTER = 3, ROM_INDEX = 4, ROM_TEXT = 5 };

struct rom_property {
    char name[3];
    int type;
    int count;      // as declared in the schema, or the values a record holds
    int *ints;      // types 1, 3, 4 (count entries), else null
    double *reals;  // type 2
};

struct rom_schema_entry {
    char name[3];
    int nprops;
    rom_property *props;  // names, types and declared counts only
};

struct rom_record {
    int nprops;
    rom_property *props;  // in schema order
};

struct romulus_tables {
    int nrec_types;
    rom_schema_entry *schema;
    int *first;            // nrec_types + 1 entries
    rom_record **records;  // indexed by record number, first[nrec_types] entries; null: not read
    int nrecords_read;
    int nschema_alloc;
    double scale;
    FILE *file;
    char line[112];
};
romulus_tables &rom_tables();

// Caps on what one file may declare: records in all, and values of one property (also the cap
// on record types and on the properties of one type).
constexpr int ROM_MAX_RECORDS = 10000000;
constexpr int ROM_MAX_VALUES = 1000000;

outcome api_read_romulus(FILE *input, double scale, BODY *&body, box const &region = NULL_REF);
void zk_read_romulus(FILE *input, double scale, BODY *&body, box const *region);

void get_next_record();
void get_next_line();
void header();
void schema_info();
void schema_desc();
void data_stats();
void data_structure();
void remove_schema();
int get_sch_index(int number);
// The schema index of a record type; an absent "ED", "TR" or "CU" gives 0, an absent "GP" or
// "SH" -1, any other absent type raises ROM_BAD_RECORD.
int get_rec_st(char const *type);
// The schema index of a record type, or -1 when the schema has none (0 is a real index).
int find_rec_type(char const *type);
void p_error(char const *type, char const *name);
// ASCII case-blind comparison of two names of at most two characters.
bool rom_same_name(char const *a, char const *b);

// Builds the body from the tables (the body builder).
void process_data(BODY *&body, box const *region);

int initialize_romulus();
int terminate_romulus();
outcome api_initialize_romulus();
outcome api_terminate_romulus();
