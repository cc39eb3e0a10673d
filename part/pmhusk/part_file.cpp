// Part files: saving and loading a part in the save format, with its units and history.

#include <ctype.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "kernel/geomhusk/check_outcome.h"
#include "kernel/geomhusk/del_entity.h"
#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kernapi/api/modeller.h"
#include "kernel/kernapi/api/tolerance_compare.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/bulletin/logging.h"
#include "kernel/kerndata/savres/file_info.h"
#include "kernel/kerndata/savres/savres.h"
#include "kernel/kernutil/callback/obri_io.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/file_interface.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "part/pmhusk/id_attrib.h"
#include "part/pmhusk/part.h"
#include "part/pmhusk/part_history.h"
#include "part/pmhusk/pm_errmod.h"
#include "part/pmhusk/units_scale.h"

outcome PART::save_selection(ENTITY_LIST const &list, FileInterface *file, int write_units, int with_history) {
    outcome saved(0);
    EXCEPTION_BEGIN
        ENTITY_LIST work;
        HISTORY_STREAM_LIST stream_list;
        DELTA_STATE_LIST states;
    EXCEPTION_TRY
        for (int i = 0; i < list.count(); ++i)
            work.add(list[i]);
        if (with_history)
            close_open_states();
        if (write_units) {
            FileInfo info;
            info.set_units(units_scale);
            check_outcome(api_set_file_info(2, info));
        }
        if (with_history && !distributed_history()) {
            sys_warning(PM_HM_SAVE_UNDISTRIBUTED);
            with_history = 0;
        }
        if (with_history) {
            if (history_stream_ != nullptr)
                stream_list.add(history_stream_);
            saved = api_save_entity_list_with_history_file(file, work, stream_list, states);
        } else {
            saved = api_save_entity_list_file(file, work);
        }
    EXCEPTION_CATCH(false)
        saved = outcome(error_no);
    EXCEPTION_END_NO_RESIGNAL
    }
    return saved;
}

outcome PART::save(FileInterface *file, int with_history) {
    outcome saved(0);
    EXCEPTION_BEGIN
        ENTITY_LIST list;
    EXCEPTION_TRY
        get_entities(list, nullptr);
        saved = save_selection(list, file, save_scale, with_history);
        if (saved.ok())
            modified = 0;
    EXCEPTION_CATCH(false)
    EXCEPTION_END
    return saved;
}

outcome PART::save(FILE *fp, int text, int with_history) {
    outcome saved(0);
    API_TRIAL_BEGIN
        EXCEPTION_BEGIN
            ENTITY_LIST list;
            FileInterface *file = nullptr;
        EXCEPTION_TRY
            get_entities(list, nullptr);
            file = get_savres_file_interface(fp, text);
            saved = save_selection(list, file, save_scale, with_history);
        EXCEPTION_CATCH(true)
            delete file;
        EXCEPTION_END
    API_TRIAL_END
    if (!result.ok())
        saved = result;
    if (saved.ok())
        modified = 0;
    return saved;
}

outcome PART::save(char const *file_name, int text, int with_history) {
    // The name may be the part's own, which a new name replaces.
    std::string const kept = file_name != nullptr ? file_name : "";
    FILE *fp = file_name != nullptr ? fopen(kept.c_str(), text ? "w" : "wb") : nullptr;
    if (fp == nullptr)
        return outcome(PM_CANNOT_OPEN_FILE);
    outcome const saved = save(fp, text, with_history);
    fclose(fp);
    if (saved.ok())
        set_part_name(kept.c_str());
    return saved;
}

outcome PART::save(int text, int with_history) {
    if (name == nullptr)
        return outcome(PM_NO_PART_NAME);
    return save(name, text, with_history);
}

// The first restored stream becomes the part's; the identifier attributes of each stream are
// numbered per owner, every version of one owner's attribute alike.
void PART::adopt_streams(HISTORY_STREAM *const *restored, int count) {
    for (int s = 0; s < count; ++s) {
        HISTORY_STREAM *stream = restored[s];
        if (stream == nullptr || stream == (HISTORY_STREAM *)LIST_ENTRY_DELETED)
            continue;
        if (s == 0 && stream != history_stream_) {
            // The replaced stream was the part's own: it goes, unless it is the default one.
            if (history_stream_ != nullptr && history_stream_ != get_default_stream()) {
                streams.remove(history_stream_);
                delete history_stream_;
            }
            history_stream_ = stream;
        }
        EXCEPTION_BEGIN
            ENTITY_LIST ids;
            ENTITY_LIST owners;
        EXCEPTION_TRY
            stream->find_entities(is_ID_ATTRIB, ids);
            uint32_t const base = next_id;
            for (int i = 0; i < ids.count(); ++i) {
                auto *id = static_cast<ID_ATTRIB *>(ids[i]);
                int const at = owners.lookup(id->owner());
                if (at < 0) {
                    id->set_id(next_id++);
                    owners.add(id->owner());
                } else {
                    id->set_id(base + (uint32_t)at);
                }
                id->set_part(handle_);
            }
        EXCEPTION_CATCH(false)
        EXCEPTION_END
    }
}

outcome PART::finish_load(ENTITY_LIST &restored, ENTITY_LIST &list, int was_empty) {
    bool known = false;
    double file_scale = 1.0;
    FileInfo info;
    if (api_get_file_info(info).ok() && info.units() > 0.0) {
        known = true;
        file_scale = info.units();
    }
    API_BEGIN
        for (int i = 0; i < restored.count(); ++i) {
            ENTITY *e = restored[i];
            if (!known && is_UNITS_SCALE(e)) {
                known = true;
                file_scale = static_cast<UNITS_SCALE *>(e)->model_scale();
                continue;
            }
            add(e);
        }
        if (known && !is_equal(file_scale, units_scale)) {
            if (was_empty) {
                SetUnitsScale(file_scale, 0);
                save_scale = 1;
            } else if (rescalable(file_scale, units_scale)) {
                transf const t = scale_transf(file_scale / units_scale);
                for (int i = 0; i < restored.count(); ++i)
                    check_outcome(api_transform_entity(restored[i], t));
            }
        }
    API_END
    if (result.ok())
        for (int i = 0; i < restored.count(); ++i)
            list.add(restored[i]);
    return result;
}

namespace {

// With history only into an empty part, and only while history is distributed.
int history_allowed(int with_history, int was_empty) {
    if (with_history && !was_empty) {
        sys_warning(PM_HM_RESTORE_NOT_EMPTY);
        with_history = 0;
    }
    if (with_history && !distributed_history()) {
        sys_warning(PM_HM_RESTORE_UNDISTRIBUTED);
        with_history = 0;
    }
    return with_history;
}

}  // namespace

outcome PART::load(FileInterface *file, ENTITY_LIST &list, int with_history) {
    int const was_empty = is_empty();
    with_history = history_allowed(with_history, was_empty);
    outcome loaded(0);
    EXCEPTION_BEGIN
        ENTITY_LIST restored;
        HISTORY_STREAM_LIST stream_list;
        DELTA_STATE_LIST states;
        std::vector<HISTORY_STREAM *> adopted;
        bool finished = false;
    EXCEPTION_TRY
        if (with_history) {
            loaded = api_restore_entity_list_with_history_file(file, restored, stream_list, states);
            if (loaded.ok()) {
                for (int s = 0; s < stream_list.count(); ++s)
                    adopted.push_back(stream_list[s]);
                adopt_streams(adopted.data(), (int)adopted.size());
            }
        } else {
            loaded = api_restore_entity_list_file(file, restored);
        }
        if (loaded.ok()) {
            loaded = finish_load(restored, list, was_empty);
            finished = loaded.ok();
        }
    EXCEPTION_CATCH(true)
        if (error_no != 0)
            loaded = outcome(error_no);
        if (!finished)
            lose_loaded(restored, adopted, with_history);
    EXCEPTION_END_NO_RESIGNAL
    }
    return loaded;
}

outcome PART::load(FILE *fp, int text, ENTITY_LIST &list, int with_history) {
    int const was_empty = is_empty();
    with_history = history_allowed(with_history, was_empty);
    outcome loaded(0);
    EXCEPTION_BEGIN
        ENTITY_LIST restored;
        // Each save's streams (nulls kept), adopted once every save is in: a load that fails
        // leaves the part's own stream and numbers as they were.
        std::vector<HISTORY_STREAM *> saved_streams;
        std::vector<size_t> save_starts;
        FileInterface *file = nullptr;
        bool finished = false;
    EXCEPTION_TRY
        file = get_savres_file_interface(fp, text);
        while (!obri_feof(fp) && loaded.ok()) {
            if (with_history) {
                HISTORY_STREAM_LIST stream_list;
                DELTA_STATE_LIST states;
                loaded = api_restore_entity_list_with_history_file(file, restored, stream_list, states);
                if (loaded.ok()) {
                    save_starts.push_back(saved_streams.size());
                    for (int s = 0; s < stream_list.count(); ++s)
                        saved_streams.push_back(stream_list[s]);
                }
            } else {
                loaded = api_restore_entity_list(fp, text, restored);
            }
            if (!loaded.ok())
                break;
            int c = obri_getc(fp);
            while (c != EOF && isspace(c))
                c = obri_getc(fp);
            if (c != EOF)
                obri_ungetc(c, fp);
        }
        if (loaded.ok()) {
            for (size_t k = 0; k < save_starts.size(); ++k) {
                size_t const to = k + 1 < save_starts.size() ? save_starts[k + 1] : saved_streams.size();
                adopt_streams(saved_streams.data() + save_starts[k], (int)(to - save_starts[k]));
            }
            loaded = finish_load(restored, list, was_empty);
            finished = loaded.ok();
        }
    EXCEPTION_CATCH(true)
        delete file;
        if (error_no != 0)
            loaded = outcome(error_no);
        // What earlier saves restored goes again: the model is left as it was, the list
        // without them.
        if (!finished)
            lose_loaded(restored, saved_streams, with_history);
    EXCEPTION_END_NO_RESIGNAL
    }
    return loaded;
}

void PART::lose_loaded(ENTITY_LIST &restored, std::vector<HISTORY_STREAM *> &restored_streams, int with_history) {
    // A restore with history records nothing: neither does its undoing.
    int const logging = logging_opt_on();
    EXCEPTION_BEGIN
    EXCEPTION_TRY
        for (HISTORY_STREAM *&s : restored_streams) {
            if (s != nullptr && s != (HISTORY_STREAM *)LIST_ENTRY_DELETED) {
                // Adopted already when the load failed after its restores.
                if (s == history_stream_)
                    history_stream_ = nullptr;
                delete s;
            }
            s = nullptr;
        }
        if (with_history)
            set_logging(0);
        {
            API_BEGIN
                del_entities(restored);
            API_END
        }
    EXCEPTION_CATCH(true)
        set_logging(logging);
        restored.clear();
    EXCEPTION_END_NO_RESIGNAL
    }
}

outcome PART::load(char const *file_name, int text, ENTITY_LIST &list, int with_history) {
    if (with_history && !distributed_history()) {
        sys_warning(PM_HM_RESTORE_UNDISTRIBUTED);
        with_history = 0;
    }
    FILE *fp = file_name != nullptr ? fopen(file_name, text ? "r" : "rb") : nullptr;
    if (fp == nullptr)
        return outcome(PM_CANNOT_OPEN_FILE);
    outcome const loaded = load(fp, text, list, with_history);
    fclose(fp);
    if (loaded.ok() && name == nullptr)
        set_part_name(file_name);
    return loaded;
}
