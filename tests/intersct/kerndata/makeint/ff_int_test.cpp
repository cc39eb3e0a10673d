/*
 * Checks the edge and face intersection records themselves: how they are built, copied, counted
 * and freed, what they print, and the error module that goes with them. An edge record owns its
 * chains of curve-surface records and frees them when it is deleted, while a face record merely
 * points at edge records. The tests therefore delete face records before the edge records they
 * refer to and compare the free lists before and after. Expected text is put together with the
 * program's own pointer formatting, so addresses agree on both sides.
 */
#include <gtest/gtest.h>

#include <string>

#include "intersct/kerndata/makeint/ff_int.h"
#include "intersct/kerndata/makeint/makeint_errmod.h"
#include "intersct/zk_husk/utils/delete_ff_header.h"
#include "kernel/kernint/intsfsf/curve_surf_int.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/errorsys/errmsg.h"
#include "tests/intersct/crossings_fixture.h"

namespace {

using FfRecords = CrossingsTest;

// Writes the pointer the way the debug output does, since the form of an address differs from run
// to run and between platforms.
std::string ptr(void const *p) {
    char buf[32];
    debug_pointer_str(p, buf);
    return buf;
}

// A chain of n curve-surface records at x = 1, 2, ...: the first at parameter 0.5.
curve_surf_int *chain(int n) {
    curve_surf_int *head = nullptr;
    // The constructor puts a new record in front, so counting down from n leaves x = 1 at the
    // head.
    for (int i = n; i >= 1; --i)
        head = new curve_surf_int(head, position(i, 0, 0), i == 1 ? 0.5 : (double)i, cur_surf_outside);
    return head;
}

// Length of a chain, null being 0; used to see that a chain was neither cut short nor shared by
// mistake.
int chain_length(curve_surf_int const *c) {
    int n = 0;
    for (; c; c = c->next)
        ++n;
    return n;
}

TEST_F(FfRecords, ErrorModuleHoldsTheTenIdentifiersInOrder) {
    struct Entry {
        char const *ident, *text;
    } const entries[] = {
        {"BODY_VERTEX_CRUMBLE", "coincident face_face_ints with different body vertices"},
        {"CONT_CRUMBLE", "inconsistent containments on coincident face_face_ints"},
        {"GRAZING_VERT_SMOOTH", "angle vertex measured as smooth"},
        {"MULTI_CALL", "call to int_loop_surf with non-null lists: calling function needs modification"},
        {"NO_AUX_INT", "no intersection with auxiliary surface"},
        {"TOLERANCE_CRUMBLE", "tolerance failure with coincident face_face_ints"},
        {"TOO_MANY_AUX_INTS", "more than one intersection with aux surface"},
        {"UNEXPECTED_TAN", "edge tangent to intersection curve but not to surface"},
        {"VERTEX_INT", "make_ff_int: no start intersection in next coedge"},
        {"FF_MERGE_FAILURE", "failure in face-face intersection merging algorithm"},
    };
    EXPECT_STREQ(intersct_makeint_errmod.module(), "intersct/kerndata/makeint");
    // The loop below looks only at the identifiers in the table, so the count is what notices an
    // extra one.
    EXPECT_EQ(intersct_makeint_errmod.count(), 10);
    int i = 0;
    for (Entry const &e : entries) {
        // Codes are asked for by position. A row's place in the table is its index in the module,
        // and a reordered identifier fails here.
        int const code = intersct_makeint_errmod.message_code(i++);
        EXPECT_STREQ(find_err_ident(code), e.ident);
        EXPECT_STREQ(find_err_mess(code), e.text);
    }
    // The named constants must match those positions: the second entry is index 1 and the tenth is
    // index 9.
    EXPECT_EQ(CONT_CRUMBLE, intersct_makeint_errmod.message_code(1));
    EXPECT_EQ(FF_MERGE_FAILURE, intersct_makeint_errmod.message_code(9));
    EXPECT_NE(find_module("makeint"), nullptr);
}

TEST_F(FfRecords, FreeListsHandBackEveryRecord) {
    bool seen_ef = false, seen_ff = false;
    for (free_list_data *d = get_free_list_head(); d; d = d->next) {
        seen_ef |= std::string(d->name) == "edge_face_int";
        seen_ff |= std::string(d->name) == "face_face_int";
    }
    EXPECT_TRUE(seen_ef);
    EXPECT_TRUE(seen_ff);
    // Three baselines: one for each kind of record and one over the free lists, which also covers
    // the curve-surface records in the chains.
    int const ef0 = edge_face_ints_in_use(), ff0 = face_face_ints_in_use(), all0 = check_free_lists();
    edge_face_int *efs = nullptr;
    face_face_int *ffs = nullptr;
    for (int i = 0; i < 300; ++i) {  // more than one block of each
        // Each edge record gets a chain of its own, so deleting the list has to give back 300
        // chains as well as 300 records.
        efs = new edge_face_int(efs, nullptr, chain(1));
        face_face_int *f = new face_face_int();
        // The default constructor takes no next record, so the list is linked by hand, newest
        // first.
        f->next = ffs;
        ffs = f;
    }
    EXPECT_EQ(edge_face_ints_in_use(), ef0 + 300);
    EXPECT_EQ(face_face_ints_in_use(), ff0 + 300);
    delete_ef_int_list(efs);
    delete_ff_int_list(ffs);
    EXPECT_EQ(edge_face_ints_in_use(), ef0);
    EXPECT_EQ(face_face_ints_in_use(), ff0);
    EXPECT_EQ(check_free_lists(), all0);
}

TEST_F(FfRecords, ConstructorsFillTheFields) {
    // The parameter and the point are read from the head of the chain: 0.5 and x = 1, not the
    // values of the second or third record.
    edge_face_int *ef = new edge_face_int(nullptr, nullptr, chain(3));
    EXPECT_EQ(chain_length(ef->cs_int), 3);
    EXPECT_EQ((double)ef->param, 0.5);
    EXPECT_EQ(ef->int_point.x(), 1.0);
    EXPECT_EQ(ef->quality, 1.0);
    EXPECT_EQ(ef->side, ef_side_unknown);
    EXPECT_EQ(ef->aux_cs_ints, nullptr);
    EXPECT_EQ(ef->graph_edge_reversed, 0);

    face_face_int const none;
    EXPECT_EQ(none.before_cont, cont_unknown);
    EXPECT_EQ(none.after_cont, cont_unknown);
    EXPECT_EQ(none.tangency_kind, tan_none);
    EXPECT_EQ(none.before_ef_int, nullptr);

    // One edge record and one containment fill both sides of the face record. The point and both
    // edge parameters are copied from the edge record, whereas 2.5 is the place on the
    // intersection curve.
    face_face_int const on(2.5, ef, nullptr, cont_on, tan_antitangent);
    EXPECT_EQ(on.param, 2.5);
    EXPECT_EQ(on.before_ef_int, ef);
    EXPECT_EQ(on.after_ef_int, ef);
    EXPECT_EQ(on.in_edge_param, 0.5);
    EXPECT_EQ(on.out_edge_param, 0.5);
    EXPECT_EQ(on.int_point.x(), 1.0);
    EXPECT_EQ(on.before_cont, cont_on);
    EXPECT_EQ(on.after_cont, cont_on);
    EXPECT_EQ(on.tangency_kind, tan_antitangent);
    // Without an edge record there is nothing to copy, so the point and the edge parameter stay
    // zero.
    face_face_int const bare(1.0, nullptr, nullptr, cont_in, tan_none);
    EXPECT_EQ(bare.int_point.x(), 0.0);
    EXPECT_EQ(bare.in_edge_param, 0.0);
    // The face record above still points at this one but does not own it, so it is deleted once,
    // here.
    delete ef;
}

TEST_F(FfRecords, MovingCopyOwnsOneRecordAndLeavesTheSourceWhole) {
    int const cs0 = check_free_lists();
    edge_face_int *src = new edge_face_int(nullptr, nullptr, chain(3));
    // These three are given values other than the defaults, so that what the copy takes over can
    // be told from what it resets.
    src->aux_cs_ints = chain(2);
    src->quality = 0.75;
    src->graph_edge_reversed = 1;
    // The copy gets its own duplicate of the first chain record, and the point and parameter
    // passed in. Quality is carried over as 0.75; the auxiliary chain is left empty and the
    // reversed flag goes back to 0.
    edge_face_int *moved = new edge_face_int(*src, position(7, 8, 9), 4.25);
    EXPECT_EQ(chain_length(moved->cs_int), 1);
    EXPECT_NE(moved->cs_int, src->cs_int);
    EXPECT_EQ(moved->cs_int->param, 0.5);
    EXPECT_EQ(moved->aux_cs_ints, nullptr);
    EXPECT_EQ((double)moved->param, 4.25);
    EXPECT_EQ(moved->int_point.z(), 9.0);
    EXPECT_EQ(moved->quality, 0.75);
    EXPECT_EQ(moved->graph_edge_reversed, 0);
    delete moved;
    // Deleting the copy freed just its single record: the source still has its three, down to the
    // last at x = 3.
    EXPECT_EQ(chain_length(src->cs_int), 3);
    EXPECT_EQ(src->cs_int->next->next->point.x(), 3.0);
    EXPECT_EQ(chain_length(src->aux_cs_ints), 2);
    // The member-wise copy shares the chains; emptied, it frees nothing of the source's.
    edge_face_int *shared = new edge_face_int(*src);
    EXPECT_EQ(shared->cs_int, src->cs_int);
    shared->release_chains();
    delete shared;
    EXPECT_EQ(chain_length(src->cs_int), 3);
    delete src;
    EXPECT_EQ(check_free_lists(), cs0);
}

TEST_F(FfRecords, DebugOfAnEdgeIntersection) {
    edge_face_int *ef = new edge_face_int(nullptr, nullptr, chain(1));
    {
        captured_text out;
        debug_ef_int(ef, out.fp());
        EXPECT_EQ(out.text(), "\t\tAddress     : " + ptr(ef) + "\n\t\t****** DELETED ******\n");
    }
    {
        captured_text out;
        debug_ef_int(nullptr, out.fp());
        EXPECT_EQ(out.text(), "\t\tAddress     : NULL\n");
    }
    {
        captured_text out;
        // Set so that the printed side reads in and not the default unk.
        ef->side = ef_side_in;
        ef->debug(out.fp());
        // After the address come the point, then parameter, side and quality in brackets; the
        // curve-surface record follows in square brackets with its own point and parameter.
        EXPECT_EQ(out.text(), "[" + ptr(ef) + "] 1, 0, 0 (0.5, in, 1) [1, 0, 0 (0.5), outside:inside, (0, 0)]");
    }
    delete ef;
}

TEST_F(FfRecords, PrintOfFaceIntersections) {
    edge_face_int *a = new edge_face_int(nullptr, nullptr, chain(1));
    edge_face_int *b = new edge_face_int(nullptr, nullptr, chain(1));
    b->side = ef_side_out;
    // Both face records refer to the edge record a, which is why a is deleted separately at the
    // end.
    face_face_int *same = new face_face_int(1.5, a, nullptr, cont_in, tan_tangent);
    face_face_int *differ = new face_face_int(2.0, a, nullptr, cont_out, tan_antitangent);
    // A different edge record after the point makes the line say ef ints and name both, each with
    // its side; the unsure flag adds the question mark after the containment.
    differ->after_ef_int = b;
    differ->after_cont = cont_on;
    differ->after_unsure = 1;
    same->next = differ;
    std::string const line_same = "\t[" + ptr(same) + "] ef int " + ptr(a) + " (unk) at 1, 0, 0 (1.5) in - in (tangent)\n";
    std::string const line_differ = "\t[" + ptr(differ) + "] ef ints " + ptr(a) + " (unk) " + ptr(b) +
                                    " (out) at 1, 0, 0 (2) out - on? (antitangent)\n";
    {
        captured_text out;
        // The record has a successor, yet its own line is the only one printed.
        print_ff_int(same, out.fp());
        EXPECT_EQ(out.text(), line_same);
    }
    {
        captured_text out;
        print_ff_int_list(same, out.fp());
        // The list version opens with a newline and then prints one line for each record; a null
        // list gives NULL on the same line instead.
        EXPECT_EQ(out.text(), "\n" + line_same + line_differ);
    }
    {
        captured_text out;
        print_ff_int_list(nullptr, out.fp());
        EXPECT_EQ(out.text(), " NULL\n");
    }
    {
        face_face_int *blank = new face_face_int();
        captured_text out;
        print_ff_int(blank, out.fp());
        EXPECT_EQ(out.text(), "\t[" + ptr(blank) + "] ef int NULL at 0, 0, 0 (0) unknown - unknown (none)\n");
        delete blank;
    }
    // The face records go first, as they still point at a and b.
    delete_ff_int_list(same);
    delete a;
    delete b;
}

TEST_F(FfRecords, NamesOfTheEnumerations) {
    EXPECT_STREQ(containment_name(cont_in), "in");
    EXPECT_STREQ(containment_name(cont_on), "on");
    EXPECT_STREQ(containment_name(cont_out), "out");
    EXPECT_STREQ(containment_name(cont_unknown), "unknown");
    // A value outside the enumeration gives a question mark instead of reading past the names.
    EXPECT_STREQ(containment_name(4), "?");
    EXPECT_STREQ(tangency_name(tan_tangent), "tangent");
    EXPECT_STREQ(tangency_name(tan_none), "none");
    EXPECT_STREQ(tangency_name(tan_antitangent), "antitangent");
    EXPECT_STREQ(ef_side_name(0), "unk");
    EXPECT_EQ(mirror_containment(cont_in), cont_out);
    EXPECT_EQ(mirror_containment(cont_out), cont_in);
    // In and out change places, but on has no mirror image and becomes unknown, so mirroring twice
    // does not bring it back.
    EXPECT_EQ(mirror_containment(cont_on), cont_unknown);
}

}  // namespace
