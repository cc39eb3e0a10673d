#pragma once
// PART: a named group of entities with its own numbering, callbacks, units and history
// streams; HASHTABLE_PART keeps its numbers in an entity_hash_table. A registered part takes a
// handle from the part registry and leaves it when destroyed.

#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "part/pmhusk/entity_callback.h"
#include "part/pmhusk/entity_hash_table.h"
#include "part/pmhusk/part_handle.h"

class ENTITY;
class ENTITY_LIST;
class FileInterface;
class HISTORY_STREAM;
class HISTORY_STREAM_LIST;
class entity_filter;
class outcome;

class PART {
protected:
    uint32_t next_id;
    part_handle handle_;
    char *name;
    int modified;
    uint32_t flags;
    entity_callback_list callbacks;
    double units_scale;  // millimetres per model unit
    int save_scale;
    HISTORY_STREAM *history_stream_;
    HISTORY_STREAM_LIST streams;
    int entity_history_;

public:
    // With TRUE the part enters the registry and takes its handle from it.
    explicit PART(int register_part = 1);
    // Unregisters, frees the name, deletes the history stream and the callbacks.
    virtual ~PART();
    PART(PART const &) = delete;
    PART &operator=(PART const &) = delete;

    // Stores an entity under a number: nothing here.
    virtual void add_entity(ENTITY *entity, unsigned long id);
    // When the entity is this part's: its revision rises and pm_update is sent.
    virtual void update(ENTITY *entity);
    // TRUE when the entity was this part's (its identifier attribute is lost); a body's
    // transform of this part leaves with it.
    virtual int remove(ENTITY *entity);
    // Forgets a number: TRUE here.
    virtual int remove_id(unsigned long id);
    virtual ENTITY *lookup(unsigned long id) = 0;
    // Appends the part's top-level entities that the filter accepts.
    virtual void get_entities(ENTITY_LIST &list, entity_filter *filter) = 0;
    virtual int count();
    virtual int is_empty();
    virtual void debug(FILE *file) = 0;
    // Deletes the part's top-level entities with logging off and clears the name; on failure
    // the error is raised again and the name stays. A transform of the part that a body out of
    // it holds (a body the history names) leaves the part and stays with the body.
    virtual void clear();
    virtual unsigned long create_id(ENTITY *entity) = 0;
    // Drops the numbers of the entities below top level.
    virtual void remove_ids() = 0;

    // The entity's number in this part; 0 when it was not taken (its owner is another part's).
    unsigned long add(ENTITY *entity);

    part_handle handle() const { return handle_; }
    unsigned get_part_id() const { return handle_.Id(); }
    char const *part_name() const { return name; }
    // Null frees the name; otherwise it is copied.
    void set_part_name(char const *new_name);
    int is_modified() const { return modified; }
    void set_modified(int flag) { modified = flag; }
    unsigned long get_flags() const { return flags; }
    void set_flags(unsigned long f) { flags = (uint32_t)f; }
    double get_units_scale() const { return units_scale; }

    // Millimetres per model unit.
    double UnitsScale() const { return units_scale; }
    int SaveScale() const { return save_scale; }
    void SetSaveScale(int flag) { save_scale = flag; }
    // Part files: save files of the part's top-level entities (with their identifier
    // attributes), its units in the file information when save_scale is set, and optionally
    // its history stream. Loaded entities are appended to list, which the caller owns, and
    // join the part with numbers given anew. The top entities of what else the load restored
    // and deleting the part's entities would leave (a wire an offset relation names, a node
    // only an attribute or the history names) join the part too, not the list, so that
    // deleting the part frees every record the load made. A load that fails leaves the model
    // and the part as they were and appends nothing (what earlier saves of the stream restored
    // goes again).
    virtual outcome load(FileInterface *file, ENTITY_LIST &list, int with_history);
    // Every save of the stream, one after another, separated by white space.
    virtual outcome load(FILE *fp, int text, ENTITY_LIST &list, int with_history);
    outcome load(char const *file_name, int text, ENTITY_LIST &list, int with_history);
    virtual outcome save(FileInterface *file, int with_history);
    // Changes nothing in the model.
    virtual outcome save(FILE *fp, int text, int with_history);
    virtual outcome save_selection(ENTITY_LIST const &list, FileInterface *file, int write_units, int with_history);
    outcome save(char const *file_name, int text, int with_history);
    // To the part's name.
    outcome save(int text, int with_history);

    // A scale not above the machine tolerance converts nothing.
    double MMToModel(double mm) const;
    double ModelToMM(double model) const { return model * units_scale; }
    // With transform TRUE the top-level entities are rescaled from the old scale to the new,
    // when both are above the machine tolerance and differ.
    void SetUnitsScale(double scale, int transform);
    // The first 15 characters, lower-cased, against the names of the units; -1.0 for none.
    void SetPartUnits(char const *units_name, int transform);
    // "unknown" for a scale of no named units.
    char const *PartUnits() const;

    entity_callback_list &get_callbacks() { return callbacks; }
    // At the head of the part's list.
    entity_callback_list &set_callback(entity_callback *cb);
    // Unlinks and deletes the callback.
    entity_callback_list &remove_callback(entity_callback *cb);
    void execute_callbacks(entity_event_type event, ENTITY *entity);

    HISTORY_STREAM *history_stream() const { return history_stream_; }
    HISTORY_STREAM *attach_history_stream();
    // Set directly: the stream is not the part's to delete and is not in its streams.
    void set_history_stream(HISTORY_STREAM *stream) { history_stream_ = stream; }
    void remove_history_stream();
    // -1 when absent.
    int get_history_index(HISTORY_STREAM *stream) const;
    HISTORY_STREAM *lookup_history(long index) const;
    int entity_history() const { return entity_history_; }
    void set_entity_history(int flag) { entity_history_ = flag; }

private:
    unsigned long add_in_frame(ENTITY *entity);
    int recorded_elsewhere(ENTITY_LIST const &tops) const;
    void adopt_streams(HISTORY_STREAM *const *restored, int count);
    // Deletes what a failed load restored (the entities and the restored streams).
    void lose_loaded(ENTITY_LIST &restored, std::vector<HISTORY_STREAM *> &restored_streams, int with_history);
    // The restored entities and the loose tops join the part; the restored ones the list. With
    // the load's streams, an entity that had no number is numbered as from its making in them.
    outcome finish_load(ENTITY_LIST &restored, ENTITY_LIST const &loose, ENTITY_LIST &list, int was_empty,
                        HISTORY_STREAM *const *restored_streams = nullptr, int stream_count = 0);
    // The top entities of what a load restored beyond its list that deleting the part's
    // entities would leave behind (see part_file.cpp), appended to tops. What no top entity's
    // deletion would reach (a damaged file) is refused with BAD_ENTITY_ID, or with keep_strays
    // appended too, for a failed load to lose.
    void loose_tops(ENTITY_LIST const &restored, HISTORY_STREAM *const *restored_streams, int stream_count,
                    ENTITY_LIST &tops, bool keep_strays = false);
};

class HASHTABLE_PART : public PART {
    entity_hash_table table;
    uint32_t top_count;

public:
    // 0 buckets means 1009.
    explicit HASHTABLE_PART(unsigned size = 0, int register_part = 1);
    // Clears the part first (its entities are deleted).
    ~HASHTABLE_PART() override;

    void add_entity(ENTITY *entity, unsigned long id) override;
    int remove_id(unsigned long id) override;
    ENTITY *lookup(unsigned long id) override;
    void get_entities(ENTITY_LIST &list, entity_filter *filter) override;
    // The number of top-level entities in the table.
    int count() override;
    void debug(FILE *file) override;
    unsigned long create_id(ENTITY *entity) override;
    void remove_ids() override;
};

// Two scales between which a model can be rescaled: both positive, and different.
bool rescalable(double from, double to);
