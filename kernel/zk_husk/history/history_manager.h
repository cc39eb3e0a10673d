#pragma once
// HISTORY_MANAGER: distributes a delta state of the default stream to the streams its
// entities belong to, checks it first, and moves streams to a state or by a number of states
// while keeping merged histories consistent.

#include "kernel/kernapi/api/outcome.h"
#include "kernel/kernutil/option/option.h"

class BULLETIN;
class BULLETIN_BOARD;
class DELTA_STATE;
class ENTITY;
class HISTORY_STREAM;
class StreamFinder;

// "history_ch#ecks" (on): every changed or deleted entity must have been created in the stream
// it goes to.
extern option_header history_checks_option;

class HISTORY_MANAGER {
public:
    // Moves each bulletin to its entity's stream, in a new delta state there (hidden when hide
    // is set); deletes ds when it is left empty and delete_empty is set.
    static outcome distributeDeltaState(DELTA_STATE *ds, StreamFinder *finder, int delete_empty, int hide);
    static outcome checkDeltaForDistribute(DELTA_STATE *ds, StreamFinder *finder);
    // Null ds: the stream's root. count grows by each state rolled.
    static void changeToState(HISTORY_STREAM *s, DELTA_STATE *ds, int &count);
    // Forward for n > 0, back for n < 0; hidden states are rolled but not counted. Answers how
    // many of n were done.
    static int rollNStates(HISTORY_STREAM *s, int n);
    static int makeRootDS(DELTA_STATE *ds);
    static int isStateEmpty(DELTA_STATE *ds);
    static HISTORY_STREAM *getAttachedStream(ENTITY *e);
    // Loses e's history attribute in a board of its own.
    static void detach(ENTITY *e);
    static void setNewBulletin(BULLETIN *b, ENTITY *e);
    // Appends b to the oldest board of ds when it is open, else to a new board after it.
    static void addBToState(BULLETIN *b, DELTA_STATE *ds);

private:
    static int isLegal(DELTA_STATE *ds);
    static void makeLegal(DELTA_STATE *ds, int &count);
    static int entityCreatedInStream(HISTORY_STREAM *s, ENTITY *e);
    static void initChecks(HISTORY_STREAM *s);
    static void finishChecks(HISTORY_STREAM *s);
    static BULLETIN *firstBulletin(DELTA_STATE *ds, BULLETIN_BOARD *&bb);
    static BULLETIN *nextBulletin(BULLETIN *b, BULLETIN_BOARD *&bb);
    static BULLETIN_BOARD *lastBB(DELTA_STATE *ds);
    static void detachBulletin(BULLETIN *b, BULLETIN_BOARD *bb);
    static ENTITY *findBulletinEntity(BULLETIN *b);
    static ENTITY *findOwningEntity(ENTITY *e);
};
