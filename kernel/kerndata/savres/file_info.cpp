/*
 * Handles the header of a save file: who wrote it, when, in what units and with which tolerances.
 * Two static records are kept apart: set_file_info fills the one meant for saving, and
 * get_file_info copies the one meant for restoring. save and restore must treat the fields in the
 * same order. Each record owns its three strings, which reset frees.
 */
#include "kernel/kerndata/savres/file_info.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <cmath>

#include "kernel/kerndata/savres/savres_errmod.h"
#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/savres_io.h"
#include "kernel/kernutil/interrupt/version.h"
#include "kernel/kernutil/vector/tolerance.h"

namespace {

// The caller owns the result and frees it with delete[]; null stays null, unlike an empty string.
char *copy_text(char const *s) {
    if (s == nullptr)
        return nullptr;
    size_t n = strlen(s);
    char *c = new char[n + 1];
    memcpy(c, s, n + 1);
    return c;
}

// The saved tolerance differs from the current one by more than the machine resolution.
bool differs(double saved, double current) {
    // Comparisons with NaN are false, so without this test a NaN would count as a match.
    if (!std::isfinite(saved))
        return true;
    return saved - current > resmch || current - saved > resmch;
}

}  // namespace

FileInfo::FileInfo()
    : product_id_(nullptr), obri_version_(nullptr), units_(-1.0), date_(nullptr), file_version_(0),
      tol_abs_(-1.0), tol_nor_(-1.0) {}

FileInfo::FileInfo(FileInfo const &other)
    : product_id_(copy_text(other.product_id_)), obri_version_(copy_text(other.obri_version_)),
      units_(other.units_), date_(copy_text(other.date_)), file_version_(other.file_version_),
      tol_abs_(other.tol_abs_), tol_nor_(other.tol_nor_) {}

FileInfo &FileInfo::operator=(FileInfo const &other) {
    if (this == &other)
        return *this;
    // All copies are made before reset frees the old strings, so an allocation that throws leaves
    // the values here as they were.
    char *p = copy_text(other.product_id_);
    char *v = copy_text(other.obri_version_);
    char *d = copy_text(other.date_);
    reset();
    product_id_ = p;
    obri_version_ = v;
    date_ = d;
    units_ = other.units_;
    file_version_ = other.file_version_;
    tol_abs_ = other.tol_abs_;
    tol_nor_ = other.tol_nor_;
    return *this;
}

FileInfo::~FileInfo() { reset(); }

void FileInfo::set_product_id(char const *id) {
    // Copying before the delete lets id point at the string this record already holds.
    char *c = copy_text(id);
    delete[] product_id_;
    product_id_ = c;
}

void FileInfo::set_units(double units) { units_ = units; }

// Bit 1 selects the product id and bit 2 the units, so a mask of 3 takes both; other bits are
// ignored.
void FileInfo::set_masked(unsigned long mask, FileInfo const &from) {
    if (mask & 1ul)
        set_product_id(from.product_id_);
    if (mask & 2ul)
        units_ = from.units_;
}

void FileInfo::reset() {
    delete[] product_id_;
    delete[] obri_version_;
    delete[] date_;
    product_id_ = obri_version_ = date_ = nullptr;
    units_ = -1.0;
    file_version_ = 0;
    tol_abs_ = tol_nor_ = -1.0;
}

// Version, date and tolerances are written from the running program, not from the fields held
// here.
void FileInfo::save() {
    write_string(product_id_ ? product_id_ : "Unknown");
    char version[64];
    if (get_point_version() > 0)
        snprintf(version, sizeof version, "OBRI %d.%d.%d %s", get_major_version(), get_minor_version(),
                 get_point_version(), "NT");
    else
        snprintf(version, sizeof version, "OBRI %d.%d %s", get_major_version(), get_minor_version(), "NT");
    write_string(version);
    time_t now = time(nullptr);
    char stamp[32];
    char const *text = ctime_r(&now, stamp);
    // ctime_r yields 24 characters before its newline; the format drops the newline, and 25 bytes
    // leave room for the terminator.
    char date[25];
    snprintf(date, sizeof date, "%.24s", text ? text : "");
    write_string(date);
    write_newline(0);
    write_real(units_);
    write_real(resabs);
    write_real(resnor);
    write_newline(0);
}

// The file version comes from the caller, as it is not among the values read here.
void FileInfo::restore(int file_version) {
    reset();
    file_version_ = file_version;
    int n = 0;
    product_id_ = read_string(n);
    obri_version_ = read_string(n);
    date_ = read_string(n);
    units_ = read_real();
    tol_abs_ = read_real();
    tol_nor_ = read_real();
    // A mismatch only warns; the values read stay in the record.
    if (differs(tol_abs_, resabs) || differs(tol_nor_, resnor))
        sys_warning(TOLERANCE_MISMATCH);
}

FileInfo &save_file_info() {
    static FileInfo info;
    return info;
}

FileInfo &restored_file_info() {
    static FileInfo info;
    return info;
}

namespace {
// Both records exist from load on.
struct file_info_at_load {
    // The first call of each function constructs its static record.
    file_info_at_load() {
        save_file_info();
        restored_file_info();
    }
} file_info_made;
}  // namespace

// Values set here do not show up in get_file_info, which reads the other record.
void set_file_info(unsigned long mask, FileInfo const &info) { save_file_info().set_masked(mask, info); }

void get_file_info(FileInfo &info) { info = restored_file_info(); }
