#include "kernel/kerndata/data/entity_debug.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include "kernel/kerndata/data/debug_list.h"
#include "kernel/kerndata/data/entity.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/vector/box.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/vector.h"

int debug_siblings = 0;
option_header address_debug_option("addr#ess_debug", 1);

namespace {

// The text of format_pointer, grown to fit: type names are not bounded and a 64-bit address
// is longer than the old fixed buffer allowed for.
struct pointer_text {
    char *text = nullptr;
    size_t size = 0;
    ~pointer_text() { free(text); }
    char const *format(char const *fmt, ...) __attribute__((format(printf, 2, 3))) {
        for (;;) {
            va_list ap;
            va_start(ap, fmt);
            int n = size ? vsnprintf(text, size, fmt, ap) : vsnprintf(nullptr, 0, fmt, ap);
            va_end(ap);
            if (n < 0)
                return "";
            if ((size_t)n < size)
                return text;
            char *grown = (char *)realloc(text, (size_t)n + 1);
            if (grown == nullptr)
                return text ? text : "";
            text = grown;
            size = (size_t)n + 1;
        }
    }
} reference_text;

char const *reference(ENTITY const *e, int add) {
    if (e == nullptr)
        return "NULL";
    int n = e->lookup(add);
    char address[64] = "";
    if (address_debug_option.on()) {
        address[0] = ' ';
        debug_pointer_str(e, address + 1);
    }
    if (n < 0)
        return reference_text.format("%s ****%s", e->type_name(), address);
    return reference_text.format("%s %d%s", e->type_name(), n, address);
}

void print_reference(ENTITY const *e, int add, FILE *fp) {
    // Numbering happens without a stream too, so that a sizing pass reaches everything.
    char const *text = reference(e, add);
    if (fp)
        obri_fprintf(fp, "%s", text);
}

void titled_reference(char const *title, ENTITY const *e, int add, FILE *fp) {
    debug_title(title, fp);
    print_reference(e, add, fp);
    debug_newline(fp);
}

void print_case(char const *s, bool upper, FILE *fp) {
    for (; *s; ++s)
        obri_fprintf(fp, "%c", upper ? toupper((unsigned char)*s) : tolower((unsigned char)*s));
}

}  // namespace

char const *format_pointer(ENTITY const *e, int add) { return reference(e, add); }

void debug_title(char const *title, FILE *fp) {
    if (fp)
        obri_fprintf(fp, "\t%-16.16s: ", title ? title : "");
}

char const *debug_leader() { return "\t                : "; }

void debug_header(ENTITY const *e, FILE *fp) {
    if (fp == nullptr)
        return;
    print_reference(e, 0, fp);
    obri_fprintf(fp, ":\n");
}

void debug_old_pointer(char const *title, ENTITY const *e, FILE *fp) { titled_reference(title, e, 0, fp); }
void debug_new_pointer(char const *title, ENTITY const *e, FILE *fp) { titled_reference(title, e, 1, fp); }
void debug_sib_pointer(char const *title, ENTITY const *e, FILE *fp) {
    titled_reference(title, e, debug_siblings, fp);
}
void debug_old_pointer(ENTITY const *e, FILE *fp) { print_reference(e, 0, fp); }
void debug_new_pointer(ENTITY const *e, FILE *fp) { print_reference(e, 1, fp); }
void debug_sib_pointer(ENTITY const *e, FILE *fp) { print_reference(e, debug_siblings, fp); }

void debug_string(char const *title, char const *text, FILE *fp) {
    if (fp == nullptr)
        return;
    debug_title(title, fp);
    obri_fprintf(fp, "%s\n", text ? text : "");
}

void debug_real(char const *title, double d, FILE *fp) {
    if (fp == nullptr)
        return;
    debug_title(title, fp);
    debug_real(d, fp);
    debug_newline(fp);
}

void debug_int(char const *title, int i, FILE *fp) {
    if (fp == nullptr)
        return;
    debug_title(title, fp);
    obri_fprintf(fp, "%d\n", i);
}

void debug_box(char const *title, box const &b, FILE *fp) {
    if (fp == nullptr)
        return;
    debug_title(title, fp);
    b.debug(debug_leader(), fp);
    obri_fprintf(fp, "\n");
}

void debug_box(box *b, FILE *fp) {
    if (fp == nullptr)
        return;
    if (b == nullptr) {
        debug_title("Bounding box", fp);
        obri_fprintf(fp, "NULL\n");
        return;
    }
    debug_box("Bounding box", *b, fp);
}

void debug_all(FILE *fp) {
    int printed;
    do {
        printed = 0;
        for (DEBUG_LIST *l = get_debug_lists(); l; l = l->next())
            printed |= l->debug_list(fp);
    } while (printed);
}

void size_all(FILE *fp) {
    if (fp == nullptr)
        return;
    unsigned long total = 0;
    for (DEBUG_LIST *l = get_debug_lists(); l; l = l->next()) {
        int n = l->count();
        unsigned bytes = (unsigned)l->size_list();
        obri_fprintf(fp, "%5d ", n);
        print_case(l->print_name(), false, fp);
        obri_fprintf(fp, " record%s, %6u bytes\n", n == 1 ? "" : "s", bytes);
        total += bytes;
    }
    obri_fprintf(fp, "Total storage %lu bytes\n", total);
}

void clear_debug_lists() {
    while (DEBUG_LIST *l = get_debug_lists())
        delete l;
}

void debug_add(ENTITY const *e) {
    if (e)
        e->lookup(1);
}

void debug_entity(ENTITY const *e, FILE *fp) {
    if (e == nullptr || fp == nullptr)
        return;
    clear_debug_lists();
    e->lookup(1);
    debug_siblings = 1;
    debug_all(fp);
    size_all(fp);
    clear_debug_lists();
}

void debug_size(ENTITY const *e, FILE *fp) {
    if (e == nullptr || fp == nullptr)
        return;
    clear_debug_lists();
    e->lookup(1);
    debug_siblings = 1;
    debug_all(nullptr);
    size_all(fp);
    clear_debug_lists();
}

void debug_lists(FILE *fp) {
    debug_siblings = 0;
    debug_all(fp);
    size_all(fp);
}

void debug_field(char const *title, position const &p, FILE *fp) {
    if (fp == nullptr)
        return;
    debug_title(title, fp);
    p.debug(fp);
    obri_fprintf(fp, "\n");
}

void debug_field(char const *title, vector const &v, FILE *fp) {
    if (fp == nullptr)
        return;
    debug_title(title, fp);
    v.debug(fp);
    obri_fprintf(fp, "\n");
}
