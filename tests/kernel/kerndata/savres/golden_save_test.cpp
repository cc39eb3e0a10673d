// Saves compared byte for byte with files written by an earlier build: the example models, a
// model of each record kind (restored from its file and saved again, in both forms) and the
// block built here, plain, numbered, at older versions and with history. A change to how the
// streams write or read shows as a difference here; the date of the file information is the
// only part masked.
//
// OBRI_WRITE_GOLDEN=1 in the environment writes the files instead of comparing (only for a
// deliberate change of the saved form).

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "kernel/kernapi/api/api_frame.h"
#include "kernel/kernapi/api/api_savres.h"
#include "kernel/kernapi/api/api_state.h"
#include "kernel/kernapi/api/api_transform.h"
#include "kernel/kerndata/bulletin/delta_state_list.h"
#include "kernel/kerndata/bulletin/history_stream.h"
#include "kernel/kerndata/savres/savres_options.h"
#include "kernel/kernutil/list/entity_list.h"
#include "kernel/kernutil/vector/transf.h"
#include "kernel/zk_husk/api/api_history.h"
#include "tests/kernel/kerndata/savres/savres_test_support.h"
#include "tests/support/block_body.h"
#include "tests/support/save_files.h"

namespace {

using namespace savres_test;

std::string golden_path(std::string const &name) { return std::string(OBRI_GOLDEN_SAVE_DIR) + "/" + name; }

bool writing_golden() {
    char const *w = getenv("OBRI_WRITE_GOLDEN");
    return w && *w == '1';
}

// Compares the bytes with the named file, or writes them there.
void expect_golden(std::string const &bytes, std::string const &name) {
    if (writing_golden()) {
        FILE *f = fopen(golden_path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        return;
    }
    std::string const want = obri_test::path_bytes(golden_path(name));
    ASSERT_FALSE(want.empty()) << "no file " << name;
    std::string const got_masked = without_date(bytes), want_masked = without_date(want);
    if (got_masked == want_masked)
        return;
    size_t at = 0;
    while (at < got_masked.size() && at < want_masked.size() && got_masked[at] == want_masked[at])
        ++at;
    ADD_FAILURE() << name << ": " << bytes.size() << " bytes against " << want.size() << ", first difference at byte "
                  << at;
}

void delete_all(ENTITY_LIST &list) {
    for (ENTITY *e : live(list))
        api_del_entity(e);
}

class GoldenSave : public SaveRestore {};

// The models of the record kinds, each a file in both forms (models/): restored from either
// form, each is saved in both forms (saved/). A restore may fit an approximation again, so the
// saves are compared with those of the same source, not with the source.
char const *const models[] = {
    "block",           "entity_ptrs",       "blends",         "crv_crv_blends",    "crv_srf_blends",
    "intersection_curve", "mesh_entities",  "mesh_face",      "net_surfaces",      "offset_curve",
    "offset_silhouette_curves", "sfcv_free_blends", "skin_surfaces", "srf_srf_blend_300", "srf_srf_blend_107",
    "sweep_surfaces",  "swept_surfaces",    "tri3_mesh",      "var_blend",         "var_blend_107",
    "vertex_blend",
};

TEST_F(GoldenSave, EveryRecordKindSavesAsBefore) {
    for (char const *model : models) {
        SCOPED_TRACE(model);
        for (int from_text : {1, 0}) {
            std::string const source = std::string(model) + (from_text ? ".txt" : ".bin");
            std::string const bytes = obri_test::path_bytes(golden_path("models/" + source));
            ASSERT_FALSE(bytes.empty()) << "no file " << source;
            ENTITY_LIST list;
            ASSERT_EQ(restored(bytes, from_text, list), 0) << source;
            for (int text : {1, 0})
                expect_golden(saved(list, text), "saved/" + source + (text ? ".txt" : ".bin"));
            delete_all(list);
        }
    }
}

TEST_F(GoldenSave, BlockSavesAsBefore) {
    ENTITY_LIST list;
    BODY *body = nullptr;
    API_BEGIN
        body = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body;
    API_END
    ASSERT_TRUE(result.ok());
    list.add(body);
    struct form {
        int major, minor, text;
        char const *name;
    } const forms[] = {
        {0, -1, 1, "saved/made_block.txt"},    {0, -1, 0, "saved/made_block.bin"},
        {1, 7, 1, "saved/made_block_107.txt"}, {1, 7, 0, "saved/made_block_107.bin"},
        {1, 5, 1, "saved/made_block_105.txt"}, {1, 5, 0, "saved/made_block_105.bin"},
        {1, 3, 1, "saved/made_block_103.txt"},
    };
    for (form const &f : forms) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(api_save_version(f.major, f.minor).ok());
        expect_golden(saved(list, f.text), f.name);
    }
    api_save_version(0, -1);
    // Numbered records and a counted header.
    for (int text : {1, 0}) {
        sequence_save_files_option.push(1);
        expect_golden(saved(list, text), text ? "saved/made_block_numbered.txt" : "saved/made_block_numbered.bin");
        sequence_save_files_option.pop();
        save_entity_count_option.push(1);
        expect_golden(saved(list, text), text ? "saved/made_block_counted.txt" : "saved/made_block_counted.bin");
        save_entity_count_option.pop();
    }
    delete_all(list);
}

TEST_F(GoldenSave, BlockWithHistorySavesAsBefore) {
    BODY *body = nullptr;
    DELTA_STATE *ds = nullptr;
    API_BEGIN
        body = obri_test::make_block_body(position(0, 0, 0), position(4, 3, 2)).body;
    API_END
    ASSERT_TRUE(result.ok());
    ASSERT_TRUE(api_note_state(ds).ok());
    ASSERT_TRUE(api_transform_entity(body, translate_transf(vector(1, 2, 3))).ok());
    ASSERT_TRUE(api_note_state(ds).ok());
    ASSERT_TRUE(api_transform_entity(body, rotate_transf(0.5, vector(0, 0, 1))).ok());
    ASSERT_TRUE(api_note_state(ds).ok());
    ENTITY_LIST list;
    list.add(body);
    for (int version : {300, 107})
        for (int text : {1, 0}) {
            ASSERT_TRUE(api_save_version(version / 100, version % 100).ok());
            HISTORY_STREAM_LIST streams;
            streams.add(get_default_stream());
            DELTA_STATE_LIST states;
            captured_file out;
            ASSERT_TRUE(api_save_entity_list_with_history(out.fp(), text, list, streams, states).ok());
            expect_golden(out.text(), "saved/made_block_history_" + std::to_string(version) + (text ? ".txt" : ".bin"));
        }
    api_save_version(0, -1);
}

}  // namespace
