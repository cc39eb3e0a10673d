#pragma once
// Commands for calling by hand from a debugger while the application is stopped: they print
// values, geometry, laws, entities and lists to the debug stream dbfile, open and close it, set
// debug levels and options by name and save an entity. Nothing in the system calls them; their
// names are plain so that a debugger finds them. A null argument prints the command's title and
// "NULL".

#include <stdio.h>

class ENTITY;
class ENTITY_LIST;
class curve;
class law;
class pcurve;
class position;
class surface;
class transf;
class unit_vector;
class vector;

extern "C" {

// The debug stream (standard error at first), standard output and standard error.
extern FILE *dbfile;
extern FILE *dbout;
extern FILE *dberr;

void dbhelp();
// Closes the file an earlier dbopen opened (never another stream); dbfile becomes the named
// file, or dberr for a null name or one that cannot be opened. The new dbfile.
FILE *dbopen(char const *name);
void dbclose();
void dbflush();

void dbuvec(unit_vector const *u);
void dbvec(vector const *v);
void dbpos(position const *p);
void dbtransf(transf const *t);
void dbcurve(curve const *c);
void dbpcurve(pcurve const *p);
void dbsurface(surface const *s);
void dblaw(law *l);

void dbent(ENTITY const *e);
void dbentall(ENTITY const *e);
void dbentallsz(ENTITY const *e);
void dbentkids(ENTITY const *e);
void dbsave(ENTITY *e);
int dblist(ENTITY_LIST const *list);
int dblistent(ENTITY_LIST const *list);

void dbdbg(char const *module, int level);
void dbopti(char const *option, int value);
void dboptd(char const *option, double value);
void dboptc(char const *option, char const *value);

}

// Formats with the printf conventions and sends the text, then "\r\n", to the debugger output.
void format_message(char const *format, ...) __attribute__((format(printf, 1, 2)));
