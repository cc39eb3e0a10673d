/*
 * Prints kernel objects as text to whatever stream dbfile holds at the moment of the call, so
 * redirecting that one variable moves the output of later commands. Pointer arguments mostly go
 * through present, which handles null; the value printers then share titled, and the two list
 * commands share each_entry, each passing in just the part that differs. dbopen and dbclose manage
 * the stream together with the private opened. The setters look up a module or option by name and
 * report a failed lookup to dbfile. format_message stands apart: it writes to the Windows debugger
 * output and ignores dbfile.
 */
#include "kernel/geomhusk/debugger_commands.h"

#include <stdarg.h>
#include <stdlib.h>

#include "kernel/kerndata/data/entity.h"
#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kerngeom/curve/curve.h"
#include "kernel/kerngeom/pcurve/pcurve.h"
#include "kernel/kerngeom/surface/surface.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/law/law.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/list/list_header.h"
#include "kernel/kernutil/option/option.h"
#include "kernel/kernutil/vector/position.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/kernutil/vector/unit_vector.h"
#include "kernel/kernutil/vector/vector.h"
#include "outside/win32/debug_output.h"

// Plain variables that may be reassigned by hand: after dbfile = dbout, output goes to stdout, and
// a later dbopen still leaves stdout open because it closes nothing but opened.
FILE *dbfile = stderr;
FILE *dbout = stdout;
FILE *dberr = stderr;

namespace {

// The file the last dbopen opened, the only stream dbopen ever closes.
constinit FILE *opened = nullptr;

// Kept by hand: a command appears in dbhelp when a line is added here. Each string carries its own
// newline.
char const *const help_lines[] = {
    "Output Streams\n",
    "-------------\n",
    "dbfile                   Debug stream\n",
    "dbout                    stdout\n",
    "dberr                    stderr\n",
    "\n",
    "Geometry Routines\n",
    "--------------\n",
    "dbuvec( unit_vector * )  Debug a unit_vector\n",
    "dbvec( vector * )        Debug a vector\n",
    "dbpos( position * )      Debug a position\n",
    "dbtransf( transf * )     Debug a transf\n",
    "dbcurve( curve * )       Debug a curve\n",
    "dbpcurve( pcurve * )     Debug a pcurve\n",
    "dbsurface( surface * )   Debug a surface\n",
    "dblaw( law * )           Debug a law\n",
    "\n",
    "ENTITY Routines\n",
    "--------------\n",
    "dbent( ENTITY * )        Debug an ENTITY\n",
    "dbentall( ENTITY * )     Debug ENTITY, siblings, and children\n",
    "dbentallsz( ENTITY * )   Debug size for ENTITY, siblings, and children\n",
    "dbentkids( ENTITY * )    Debug ENTITY and children\n",
    "dbsave( ENTITY * )       Save an ENTITY to dbfile\n",
    "\n",
    "ENTITY_LIST Routines\n",
    "--------------\n",
    "dblist( ENTITY_LIST* )    Debug an ENTITY_LIST\n",
    "dblistent( ENTITY_LIST* ) Debug an ENTITY_LIST\n",
    "Debug Routines\n",
    "--------------\n",
    "dbdbg( char *, int )     Turn on debugging module\n",
    "dbopti( char *, int )    Pass integer to option\n",
    "dboptd( char *, double ) Pass double to option\n",
    "dboptc( char *, char * ) Pass string to option\n",
    "\n",
};

// The title and "NULL" for a missing argument; true when there is one.
bool present(void const *p, char const *title) {
    if (p)
        return true;
    obri_fprintf(dbfile, "%sNULL\n", title);
    return false;
}

// The title, the value's own debug text and a new line; the title and "NULL" for none.
template <class T, class Show>
void titled(char const *title, T const *p, Show show) {
    if (!present(p, title))
        return;
    obri_fprintf(dbfile, "%s", title);
    show(*p);
    obri_fprintf(dbfile, "\n");
}

// Passed to titled with its type spelled out, since a bare template name could not be deduced as
// the Show argument.
template <class T>
void on_one_line(T const &v) {
    v.debug(dbfile);
}

// A value of several lines starts each further line under the title's colon.
template <class T>
void under_title(T const &v) {
    v.debug("      : ", dbfile);
}

// The count, then each entry: a tombstone for a deleted or empty one, else what show writes.
template <class Show>
int each_entry(ENTITY_LIST const *list, Show show) {
    // A null list returns 0 just as an empty one does; the printed text tells them apart.
    if (!present(list, "ENTITY_LIST: "))
        return 0;
    int const n = list->count();
    obri_fprintf(dbfile, "List contains %d entries\n", n);
    for (int i = 0; i < n; ++i) {
        ENTITY *e = (*list)[i];
        // Tested before show, which dereferences the entry. Tombstones keep their index and count
        // in the result: a list of A, deleted, B prints 0, 1 and 2 and returns 3.
        if (e == LIST_ENTRY_DELETED || e == nullptr) {
            obri_fprintf(dbfile, "%3d:<Tombstone>\n", i);
            continue;
        }
        show(i, e);
    }
    return n;
}

option_header *named_option(char const *name) {
    // A null name skips the lookup and is reported as "NULL", so callers need to test only the
    // result.
    option_header *o = name ? find_option(name) : nullptr;
    if (o == nullptr)
        obri_fprintf(dbfile, "Could not find option %s\n", name ? name : "NULL");
    return o;
}

}  // namespace

void dbhelp() {
    for (char const *line : help_lines)
        obri_fprintf(dbfile, "%s", line);
}

FILE *dbopen(char const *name) {
    if (opened) {
        // Closed before the new open, so reopening the same name first writes out what was
        // buffered. Clearing opened keeps a later call from closing the stream twice if this open
        // fails.
        fclose(opened);
        opened = nullptr;
    }
    // Set before fopen is tried, so a failed open leaves a usable stream instead of the one just
    // closed.
    dbfile = dberr;
    if (name) {
        // Mode "w" empties an existing file of that name.
        if (FILE *fp = fopen(name, "w")) {
            opened = fp;
            dbfile = fp;
        }
    }
    return dbfile;
}

// Also returns dbfile to dberr when it had been pointed elsewhere by hand.
void dbclose() { dbopen(nullptr); }

void dbflush() { obri_fflush(dbfile); }

void dbuvec(unit_vector const *u) { titled("unit_vector: ", u, on_one_line<unit_vector>); }
void dbvec(vector const *v) { titled("vector: ", v, on_one_line<vector>); }
void dbpos(position const *p) { titled("position: ", p, on_one_line<position>); }
void dbtransf(transf const *t) { titled("transf: ", t, under_title<transf>); }
void dbcurve(curve const *c) { titled("curve: ", c, under_title<curve>); }
void dbpcurve(pcurve const *p) { titled("pcurve: ", p, under_title<pcurve>); }
void dbsurface(surface const *s) { titled("surface: ", s, under_title<surface>); }

void dblaw(law *l) {
    if (!present(l, "law: "))
        return;
    // The caller owns the returned array, hence the delete[] below; a null result prints as empty
    // text, and delete[] accepts it.
    char *text = l->string(1);
    obri_fprintf(dbfile, "law: %s\n", text ? text : "");
    delete[] text;
}

void dbent(ENTITY const *e) {
    if (!present(e, "ENTITY: "))
        return;
    e->debug_ent(dbfile);
    clear_debug_lists();
}

void dbentall(ENTITY const *e) {
    if (!present(e, "ENTITY: "))
        return;
    debug_entity(e, dbfile);
}

void dbentallsz(ENTITY const *e) {
    if (!present(e, "ENTITY: "))
        return;
    debug_size(e, dbfile);
}

void dbentkids(ENTITY const *e) {
    if (e == nullptr)
        return;
    // Cleared first so that debug_lists prints nothing left by an earlier command, and again
    // afterwards so that nothing carries over to the next.
    clear_debug_lists();
    e->lookup(1);
    debug_lists(dbfile);
    clear_debug_lists();
}

void dbsave(ENTITY *e) {
    if (!present(e, "ENTITY: "))
        return;
    // The record lands among any other output in dbfile; call dbopen first to get it in a file of
    // its own.
    save_entity_on_file(dbfile, 1, e);
}

int dblist(ENTITY_LIST const *list) {
    return each_entry(list, [](int i, ENTITY *e) {
        obri_fprintf(dbfile, "%3d: %s ", i, e->type_name());
        debug_pointer(e, dbfile);
        obri_fprintf(dbfile, "\n");
    });
}

int dblistent(ENTITY_LIST const *list) {
    return each_entry(list, [](int i, ENTITY *e) {
        obri_fprintf(dbfile, "****** ENTITY[%d] ******\n", i);
        dbent(e);
        obri_fprintf(dbfile, "\n");
    });
}

void dbdbg(char const *module, int level) {
    module_debug *m = module ? find_module(module) : nullptr;
    if (m == nullptr) {
        obri_fprintf(dbfile, "Could not find debug module %s\n", module ? module : "NULL");
        return;
    }
    // Negative levels become 0: a plain cast would turn -1 into the largest unsigned value.
    m->level = level < 0 ? 0u : (unsigned)level;
}

// Functions with C linkage cannot be overloaded, so each value type has its own command name,
// while the argument's type selects the set that is called.
void dbopti(char const *option, int value) {
    if (option_header *o = named_option(option))
        o->set(value);
}

void dboptd(char const *option, double value) {
    if (option_header *o = named_option(option))
        o->set(value);
}

void dboptc(char const *option, char const *value) {
    if (option_header *o = named_option(option))
        o->set(value);
}

void format_message(char const *format, ...) {
    if (format == nullptr)
        return;
    char small[256];
    va_list args;
    va_start(args, format);
    int const n = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    // Tested before the casts to size_t, which would turn a negative result into a huge length.
    if (n < 0)
        return;
    // n leaves out the terminating null: 255 characters just fit in small, while 256 were cut
    // short and need a block of 257.
    if ((size_t)n < sizeof small) {
        OutputDebugStringA(small);
    } else {
        char *whole = static_cast<char *>(malloc((size_t)n + 1));
        if (whole == nullptr)
            return;
        // The first vsnprintf used up args, so the list must be started again for the second pass.
        va_start(args, format);
        vsnprintf(whole, (size_t)n + 1, format, args);
        va_end(args);
        OutputDebugStringA(whole);
        free(whole);
    }
    OutputDebugStringA("\r\n");
}
