/*
 * Reads a transmit file in one forward pass into process-wide tables and hands them to the body
 * builder. zk_read_romulus runs the stages in file order: four header lines, schema sizes, schema
 * entries, the number of records per type, then the numbered records. Later stages rely on earlier
 * ones, since nrec_types sizes the schema and the first array, and that array maps a record number
 * to its type. Malformed input raises an error through sys_error, and remove_schema frees whatever
 * had been filled by then. api_read_romulus wraps this in argument checks and an outcome.
 */
#include "romulus/romcon/romulus_read.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "intersct/interface/intersectors.h"
#include "kernel/kernapi/api/api_check.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kerndata/top/body.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "romulus/romcon/romcon_errmod.h"

namespace {

constinit romulus_tables tables = {};
constinit crossings_user_start use = {};

[[noreturn]] void read_failed(char const *first, char const *second = "") {
    rom_trace(DEBUG_FLOW, "%s%s", first, second);
    sys_error(ROM_READ_FAILED);
    abort();  // sys_error returns only at debug level 40 of "error"; a read never goes on
}

FILE *input() { return tables.file; }

int read_int(char const *first, char const *second = "") {
    int v = 0;
    if (fscanf(input(), "%d", &v) != 1)
        read_failed(first, second);
    return v;
}

// A count that must be neither negative nor above the cap.
int read_count(int cap, char const *first, char const *second = "") {
    int const v = read_int(first, second);
    if (v < 0 || v > cap)
        read_failed(first, second);
    return v;
}

// At most two non-blank characters are taken, and the rest of a longer token stays in the stream.
// The whole zeroed buffer is copied, so a one-character name is still terminated.
void read_name(char *name, char const *first, char const *second = "") {
    char buf[3] = {};
    if (fscanf(input(), "%2s", buf) != 1)
        read_failed(first, second);
    memcpy(name, buf, 3);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

void free_record(rom_record *r) {
    if (r == nullptr)
        return;
    for (int i = 0; i < r->nprops; ++i) {
        delete[] r->props[i].ints;
        delete[] r->props[i].reals;
    }
    delete[] r->props;
    delete r;
}

// One text property: a token, then more tokens while the character after one is a newline.
void skip_text() {
    for (;;) {
        // A suppressed conversion is not counted, so fscanf gives 0 on success and EOF is the one
        // sign of failure.
        if (fscanf(input(), "%*s") == EOF)
            read_failed("scanf failed while reading the data for ", "a record\n");
        int const c = getc(input());
        if (c != '\n') {
            if (c != EOF)
                ungetc(c, input());
            return;
        }
    }
}

// Expects type and count to be set and both array pointers null. Integers, pointers and indexes go
// to ints, reals go to reals, and text leaves neither, with its count forced to 0.
void read_values(rom_property &p) {
    if (p.type == ROM_TEXT) {
        skip_text();
        p.count = 0;
        return;
    }
    if (p.type < ROM_INTEGER || p.type > ROM_TEXT) {
        if (p.count > 0)
            sys_error(ROM_READ_FAILED);
        return;
    }
    if (p.count == 0)
        return;
    if (p.type == ROM_REAL)
        p.reals = new double[p.count];
    else
        p.ints = new int[p.count];
    for (int i = 0; i < p.count; ++i) {
        switch (p.type) {
        case ROM_INTEGER:
            p.ints[i] = read_int("scanf failed in read integer\n");
            rom_trace(DEBUG_ALL, " %d ", p.ints[i]);
            break;
        case ROM_REAL: {
            double v = 0;
            // %lf also accepts spellings of infinity and NaN, hence the finite test.
            if (fscanf(input(), "%lf", &v) != 1 || !isfinite(v))
                read_failed("scanf failed in read real\n");
            p.reals[i] = v;
            rom_trace(DEBUG_ALL, " %f ", v);
            break;
        }
        case ROM_POINTER:
            p.ints[i] = read_int("scanf failed in read pointer\n");
            rom_trace(DEBUG_ALL, " %d ", p.ints[i]);
            break;
        default: {  // index: the integer, then a string that is dropped
            p.ints[i] = read_int("scanf failed in read index index\n");
            char text[64] = {};
            if (fscanf(input(), "%63s", text) != 1)
                read_failed("scanf failed in read index string\n");
            // a longer string is dropped whole
            int c;
            while ((c = getc(input())) != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r')
                ;
            if (c != EOF)
                ungetc(c, input());
            rom_trace(DEBUG_ALL, " %d  %s", p.ints[i], text);
            break;
        }
        }
    }
}

}  // namespace

romulus_tables &rom_tables() { return tables; }

// The terminator is compared before the loop stops on it, so E and ED differ, and nothing after
// the end of a one-character name is read.
bool rom_same_name(char const *a, char const *b) {
    for (int i = 0; i < 2; ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
        if (a[i] == 0)
            return true;
    }
    return true;
}

// Reads one line into tables.line without its line ending. The flag tells an empty line, which is
// accepted, from the end of the file, which raises ROM_READ_FAILED; a last line without a newline
// counts as a line.
void get_next_record() {
    size_t n = 0;
    int c;
    bool any = false;
    while ((c = getc(input())) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (n < sizeof tables.line - 1)  // a longer line keeps its first 111 characters
            tables.line[n++] = char(c);
    }
    tables.line[n] = 0;
    if (!any)
        sys_error(ROM_READ_FAILED);
    if (n > 0 && tables.line[n - 1] == '\r')
        tables.line[n - 1] = 0;
}

void get_next_line() {
    for (;;) {
        get_next_record();
        for (char const *p = tables.line; *p; ++p)
            if (*p != ' ')
                return;
    }
}

void header() {
    rom_trace(DEBUG_FLOW, "\tReading header information\n");
    for (int i = 0; i < 4; ++i) {
        get_next_line();
        rom_trace(DEBUG_DETAILS, "#%s\n", tables.line);
    }
}

void schema_info() {
    rom_trace(DEBUG_FLOW, "\tReading schema information\n");
    int const nrec_types = read_count(ROM_MAX_VALUES, "scanf failed reading the number of record types\n");
    int nrecs = 0, nprops = 0;
    if (fscanf(input(), "%d %d", &nrecs, &nprops) != 2)
        read_failed("scanf failed reading the number of records ", "and properties\n");
    char name[64] = {};
    int version = 0, update = 0;
    if (fscanf(input(), "%63s %d %d", name, &version, &update) != 3)
        read_failed("scanf failed reading the schema name, ", "version, and update\n");
    int nchars = 0;
    if (fscanf(input(), "%d", &nchars) != 1)
        read_failed("scanf failed reading the number of characters ", "in a name\n");
    tables.nrec_types = nrec_types;
    rom_trace(DEBUG_DETAILS, "#nrec_types %d\n", nrec_types);
    rom_trace(DEBUG_DETAILS, "#nrecs %d\n", nrecs);
    rom_trace(DEBUG_DETAILS, "#nprops %d\n", nprops);
    rom_trace(DEBUG_DETAILS, "#sch name %s\n", name);
    rom_trace(DEBUG_DETAILS, "#version %d\n", version);
    rom_trace(DEBUG_DETAILS, "#update %d\n", update);
    rom_trace(DEBUG_DETAILS, "#nchars_index %d\n", nchars);
}

void schema_desc() {
    rom_trace(DEBUG_FLOW, "\tSetting up romulus data structure\n");
    int const n = tables.nrec_types;
    tables.schema = new rom_schema_entry[n > 0 ? n : 1]();
    for (int i = 0; i < n; ++i) {
        rom_schema_entry &s = tables.schema[i];
        read_name(s.name, "scanf failed reading the schema name\n");
        int const nprops = read_count(ROM_MAX_VALUES, "scanf failed reading the schema count\n");
        s.props = new rom_property[nprops > 0 ? nprops : 1]();
        s.nprops = nprops;
        // Raised once the entry has its property array, so after a failure remove_schema frees
        // exactly the entries that have one.
        tables.nschema_alloc = i + 1;
        for (int j = 0; j < nprops; ++j) {
            rom_property &p = s.props[j];
            read_name(p.name, "scanf failed while reading a schema ", "property name\n");
            p.type = read_int("scanf failed while reading a schema ", "property type\n");
            p.count = read_int("scanf failed while reading a schema ", "property count\n");
            // A count of -1 means that each record states its own number of values, which
            // data_structure reads before them.
            if (p.count > ROM_MAX_VALUES || p.count < -1)
                read_failed("scanf failed while reading a schema ", "property count\n");
        }
    }
}

// Turns the record counts per type into starting numbers. Counts of 2, 0 and 3 give first = 1, 3,
// 3, 6: type 0 owns records 1 and 2, type 1 none, type 2 records 3 to 5, and the last entry is one
// past the highest number.
void data_stats() {
    rom_trace(DEBUG_FLOW, "\tPartitioning data structure\n");
    int const n = tables.nrec_types;
    int *first = new int[size_t(n) + 1];
    tables.first = first;
    first[0] = 1;
    // The running total is 64-bit, so adding a count near the int limit cannot overflow before the
    // cap is checked.
    int64_t total = 1;
    for (int i = 0; i < n; ++i) {
        int const count = read_int("scanf failed while reading the data for ", "a record\n");
        total += count;
        if (count < 0 || total - 1 > ROM_MAX_RECORDS)
            read_failed("scanf failed while reading the data for ", "a record\n");
        first[i + 1] = int(total);
    }
    int const objects = read_int("scanf failed while reading the data for ", "a record\n");
    rom_trace(DEBUG_DETAILS, "# number of objects %d\n", objects);
    if (objects >= 2) {
        rom_trace(DEBUG_FLOW, "converter currently handles ");
        rom_trace(DEBUG_FLOW, "only one body\n");
        sys_error(ROM_TOO_MANY);
    }
}

// Records may come in any order. Exactly end - 1 are read and a repeated number is refused, so a
// completed loop has filled each slot but 0, which stays null.
void data_structure() {
    rom_trace(DEBUG_FLOW, "\tFilling in data structure\n");
    int const n = tables.nrec_types;
    int const end = tables.first[n];
    tables.records = new rom_record *[size_t(end)]();
    for (int k = 1; k < end; ++k) {
        int const recno = read_int("scanf failed trying to read recno\n");
        // get_sch_index also rejects numbers out of range, so it must run before recno indexes the
        // records array.
        int const t = get_sch_index(recno);
        if (tables.records[recno] != nullptr) {
            rom_trace(DEBUG_FLOW, "bad record number %d \n", recno);
            sys_error(ROM_BAD_RECORD);
        }
        rom_schema_entry const &s = tables.schema[t];
        rom_trace(DEBUG_DETAILS, "%s%d schema rec_type = %d count = %d\n", s.name, recno, t, s.nprops);
        if (rom_same_name(s.name, "AS") || rom_same_name(s.name, "IN")) {
            rom_trace(DEBUG_FLOW, "This transmit file contains a ");
            rom_trace(DEBUG_FLOW, "Romulus assembly\n");
            rom_trace(DEBUG_FLOW, "or instance. This is not ");
            rom_trace(DEBUG_FLOW, "handled yet.\n");
            sys_error(ROM_ASSEMBLY);
        }
        auto *r = new rom_record();
        r->props = new rom_property[s.nprops > 0 ? s.nprops : 1]();
        // The record enters the table before its values are read, so remove_schema can free it if
        // a read fails.
        tables.records[recno] = r;
        ++tables.nrecords_read;
        for (int j = 0; j < s.nprops; ++j) {
            rom_property &p = r->props[j];
            memcpy(p.name, s.props[j].name, 3);
            p.type = s.props[j].type;
            p.count = s.props[j].count;
            // Raised before read_values allocates, so that free_record reaches this property's
            // array as well.
            r->nprops = j + 1;
            if (p.count < 0) {
                p.count = read_count(ROM_MAX_VALUES, "scanf failed trying to read var_cnt\n");
                rom_trace(DEBUG_ALL, "\tvar_cnt = %d\n", p.count);
            }
            rom_trace(DEBUG_ALL, "\t%s %d", p.name, p.count);
            read_values(p);
        }
        rom_trace(DEBUG_ALL, "\n");
    }
}

void remove_schema() {
    rom_trace(DEBUG_FLOW, "\tDeleting Romulus data structure\n");
    // records is allocated after first is complete, so a non-null records means first[nrec_types]
    // holds the slot count.
    if (tables.records && tables.first) {
        int const end = tables.first[tables.nrec_types];
        for (int i = 0; i < end; ++i)
            free_record(tables.records[i]);
    }
    delete[] tables.records;
    delete[] tables.first;
    if (tables.schema)
        for (int i = 0; i < tables.nschema_alloc; ++i)
            delete[] tables.schema[i].props;
    delete[] tables.schema;
    // Clearing the pointers and counts lets this run again without freeing twice; zk_read_romulus
    // calls it before and after a read.
    tables.records = nullptr;
    tables.first = nullptr;
    tables.schema = nullptr;
    tables.nrec_types = 0;
    tables.nrecords_read = 0;
    tables.nschema_alloc = 0;
}

// Binary search over the starting numbers. With first = 1, 3, 3, 6 and number 3, mid goes 1 then 2
// and the result is 2, so the empty type 1 is passed over.
int get_sch_index(int number) {
    int const n = tables.nrec_types;
    if (tables.first == nullptr || number <= 0 || number >= tables.first[n]) {
        rom_trace(DEBUG_FLOW, "bad record number %d \n", number);
        sys_error(ROM_BAD_RECORD);
    }
    int lo = 0, hi = n - 1;  // the last type whose first number is at most number
    while (lo < hi) {
        // Rounding up matters: with hi = lo + 1, rounding down would give mid = lo and the loop
        // would not advance.
        int const mid = (lo + hi + 1) / 2;
        if (tables.first[mid] <= number)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

int find_rec_type(char const *type) {
    for (int i = 0; i < tables.nschema_alloc; ++i)
        if (rom_same_name(tables.schema[i].name, type))
            return i;
    return -1;
}

int get_rec_st(char const *type) {
    int const i = find_rec_type(type);
    if (i >= 0)
        return i;
    if (rom_same_name(type, "ED") || rom_same_name(type, "TR") || rom_same_name(type, "CU"))
        return 0;
    if (rom_same_name(type, "GP") || rom_same_name(type, "SH"))
        return -1;
    rom_trace(DEBUG_FLOW, "record type %s not in schema\n", type);
    sys_error(ROM_BAD_RECORD);
    return -1;
}

void p_error(char const *type, char const *name) {
    rom_trace(DEBUG_FLOW, "missing property %s in record type %s\n", name, type);
    sys_error(ROM_NO_PROP);
}

// Takes over the stream on success: it is closed once the records are in memory, as building works
// from the tables. Since those are process-wide, a second read must not start while one is
// running.
void zk_read_romulus(FILE *file, double scale, BODY *&body, box const *region) {
    rom_trace(DEBUG_CALLS, "entering zk_read_romulus\n");
    remove_schema();
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        tables.file = file;
        tables.scale = scale;
        header();
        schema_info();
        schema_desc();
        data_stats();
        data_structure();
        tables.file = nullptr;
        fclose(file);
        process_data(body, region);
    // The true argument makes this block run after success as well, so the tables last no longer
    // than the call.
    EXCEPTION_CATCH(true)
        tables.file = nullptr;
        remove_schema();
    EXCEPTION_END
    rom_trace(DEBUG_CALLS, "leaving zk_read_romulus\n");
}

outcome api_read_romulus(FILE *input, double scale, BODY *&body, box const &region) {
    API_BEGIN
        if (api_check_on()) {
            check_file(input, "input");
            // A scale above 0 but below resabs is no length out of range: the lengths it would
            // give the model are.
            if (scale > 0 && scale < resabs)
                sys_error(ROM_SCALE_TOO_SMALL);
            check_pos_length(scale, "scale");
        }
        // The region parameter defaults to a null reference, which is passed on as a null pointer.
        zk_read_romulus(input, scale, body, is_null_ref(region) ? nullptr : &region);
        // A read that raises nothing but leaves no body is still reported as a failure.
        if (body == nullptr)
            result = outcome(API_FAILED);
    API_END
    return result;
}

int initialize_romulus() { return start_crossings_user(use); }

int terminate_romulus() { return stop_crossings_user(use); }

outcome api_initialize_romulus() {
    API_BEGIN
        result = api_result(initialize_romulus());
    API_END
    return result;
}

outcome api_terminate_romulus() {
    API_BEGIN
        result = api_result(terminate_romulus());
    API_END
    return result;
}
