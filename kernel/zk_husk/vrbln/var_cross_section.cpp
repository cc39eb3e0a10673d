/*
 * Holds, compares, transforms, saves and restores the record of a blend's shape across itself. The
 * form decides which other data counts: equality, saving and printing look at the two thumbweights
 * only for a thumbweights section and at the round height only for a rounded chamfer. The round
 * height is a separate radius object owned by one record alone, so copying clones it and
 * destruction deletes it. Restoring overwrites an existing record and has to read the fields in
 * the order in which saving writes them.
 */
#include "kernel/zk_husk/vrbln/var_cross_section.h"

#include <math.h>

#include <memory>

#include "kernel/kerndata/data/entity_debug.h"
#include "kernel/kernutil/debug/debug.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/vector/tolerance.h"
#include "kernel/zk_husk/vrbln/var_radius.h"

namespace {
enum_entry const form_entries[] = {
    {-1, "unknown"},         {0, "circular"},      {1, "thumbweights"}, {2, "rotated_ellipse"},
    {3, "rounded_chamfer"},  {4, "G2_continuous"}, {5, "flat_chamfer"}, {-9999, nullptr},
};
}  // namespace

enum_table const cross_section_form_table(form_entries);

var_cross_section::var_cross_section(cross_section_forms form)
    : form_(form), left_thumb_(1.0), right_thumb_(1.0), round_height_(nullptr) {}

var_cross_section::var_cross_section(cross_section_forms form, double first, double second)
    : form_(form), left_thumb_(1.0), right_thumb_(1.0), round_height_(nullptr) {
    // A negative second value stands for the first, so (0.5, -1) gives 0.5 on both sides, while a
    // second value of 0 is kept as 0. Forms other than the two below ignore both numbers.
    if (second < 0.0)
        second = first;
    if (form_ == THUMBWEIGHTS) {
        left_thumb_ = first;
        right_thumb_ = second;
    } else if (form_ == ROUNDED_CHAMFER) {
        round_height_ = new var_rad_two_ends(first, second);
    }
}

int var_cross_section::operator==(var_cross_section const &o) const {
    if (this == &o)
        return 1;
    if (form_ != o.form_)
        return 0;
    if (form_ == THUMBWEIGHTS)
        return fabs(left_thumb_ - o.left_thumb_) < resabs && fabs(right_thumb_ - o.right_thumb_) < resabs;
    if (form_ == ROUNDED_CHAMFER) {
        // With at least one pointer null, comparing the pointers gives equality only when both are
        // null, and it keeps the dereference below from meeting a null.
        if (round_height_ == nullptr || o.round_height_ == nullptr)
            return round_height_ == o.round_height_;
        return *round_height_ == *o.round_height_;
    }
    return 1;
}

bl_continuity var_cross_section::continuity() const {
    switch (form_) {
    case G2_CONTINUOUS:
        return curvature_continuous;
    case THUMBWEIGHTS:
        // One vanishing weight is enough to lose tangency: weights (1, 0) give
        // position_continuous, (1, 0.5) tangent_continuous.
        return left_thumb_ >= resnor && right_thumb_ >= resnor ? tangent_continuous : position_continuous;
    case ROUNDED_CHAMFER:
    case FLAT_CHAMFER:
        return position_continuous;
    default:
        return tangent_continuous;
    }
}

void var_cross_section::reverse() {
    if (form_ == THUMBWEIGHTS) {
        double const l = left_thumb_;
        left_thumb_ = right_thumb_;
        right_thumb_ = l;
    }
}

void var_cross_section::calibrate_v_params(double start, double end) {
    if (form_ == ROUNDED_CHAMFER && round_height_ != nullptr)
        round_height_->calibrate_radius(start, end);
}

var_cross_section::var_cross_section(var_cross_section const &other)
    : form_(other.form_), left_thumb_(other.left_thumb_), right_thumb_(other.right_thumb_), round_height_(nullptr) {
    if (other.round_height_ != nullptr)
        round_height_ = other.round_height_->copy();
}

var_cross_section &var_cross_section::operator=(var_cross_section const &other) {
    if (this == &other)
        return *this;
    // The copy is made before the old round height is deleted, so an exception in copy() leaves
    // this record unchanged.
    var_radius *made = other.round_height_ != nullptr ? other.round_height_->copy() : nullptr;
    delete round_height_;
    round_height_ = made;
    form_ = other.form_;
    left_thumb_ = other.left_thumb_;
    right_thumb_ = other.right_thumb_;
    return *this;
}

var_cross_section::~var_cross_section() { delete round_height_; }

void var_cross_section::operator*=(transf const &t) {
    // Thumbweights stay as they are under a transform; only the round height is passed on to it.
    if (form_ == ROUNDED_CHAMFER && round_height_ != nullptr)
        *round_height_ *= t;
}

void var_cross_section::save() const {
    // Before version 200 the bare number goes to the file, so the enumerators' values are part of
    // the saved form and must not be renumbered.
    if (save_version_number >= 200)
        write_enum(form_, cross_section_form_table);
    else
        write_int(form_);
    if (form_ == THUMBWEIGHTS) {
        write_real(left_thumb_);
        write_real(right_thumb_);
    } else if (form_ == ROUNDED_CHAMFER) {
        // The flag tells restore_data whether a radius record follows, which lets a chamfer
        // without a round height be saved and read back.
        write_logical(round_height_ != nullptr, 200, "no_radius", "radius");
        if (round_height_ != nullptr)
            round_height_->save();
    }
}

void var_cross_section::restore_data() {
    form_ = static_cast<cross_section_forms>(read_enum(cross_section_form_table));
    // Forms that store no weights, circular apart, keep this -1 where the constructors would give
    // 1. Equality does not notice, since it compares weights only for a thumbweights section.
    left_thumb_ = right_thumb_ = -1.0;
    delete round_height_;
    round_height_ = nullptr;
    if (form_ == CIRCULAR) {
        left_thumb_ = right_thumb_ = 1.0;
    } else if (form_ == THUMBWEIGHTS) {
        left_thumb_ = read_real();
        right_thumb_ = read_real();
    } else if (form_ == ROUNDED_CHAMFER) {
        if (read_logical("no_radius", "radius"))
            round_height_ = restore_radius();
    }
}

void var_cross_section::debug(char const *leader, FILE *fp) const {
    if (fp == nullptr)
        return;
    debug_title("Blend Cross Sec", fp);
    debug_newline(fp);
    char const *name = cross_section_form_table.string(form_);
    debug_string("\tForm", name != nullptr ? name : "", fp);
    if (form_ == THUMBWEIGHTS) {
        debug_real("\tLeft Thumbweight", left_thumb_, fp);
        debug_real("\tRight Thumbweight", right_thumb_, fp);
    } else if (form_ == ROUNDED_CHAMFER) {
        if (round_height_ != nullptr)
            round_height_->debug(leader, fp);
        else
            debug_string("Radius Function", "NULL", fp);
    }
}

var_cross_section *restore_cross_section() {
    // The smart pointer frees the half-read record if restore_data throws; the caller takes
    // ownership only on release.
    std::unique_ptr<var_cross_section> made(new var_cross_section(CIRCULAR));
    made->restore_data();
    return made.release();
}
