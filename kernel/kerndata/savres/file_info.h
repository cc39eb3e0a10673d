#pragma once
// FileInfo: the file information record of a save file: product, version text, units, date,
// file version and the tolerances of the file. One instance is written by every save (set by
// set_file_info), another filled by every restore (read by get_file_info).

class FileInfo {
    char *product_id_;
    char *obri_version_;
    double units_;
    char *date_;
    int file_version_;
    double tol_abs_;
    double tol_nor_;

public:
    FileInfo();
    FileInfo(FileInfo const &other);
    FileInfo &operator=(FileInfo const &other);
    ~FileInfo();

    char const *product_id() const { return product_id_; }
    char const *obri_version() const { return obri_version_; }
    char const *date() const { return date_; }
    double units() const { return units_; }
    int file_version() const { return file_version_; }
    double tol_abs() const { return tol_abs_; }
    double tol_nor() const { return tol_nor_; }

    void set_product_id(char const *id);
    void set_units(double units);
    // Bit 0 (1): the product id; bit 1 (2): the units.
    void set_masked(unsigned long mask, FileInfo const &from);
    void reset();
    // The record of a file: product id ("Unknown" when unset), version text, date, newline,
    // units and the current tolerances, newline.
    void save();
    // Reads the record of a file of version file_version.
    void restore(int file_version);
};

void set_file_info(unsigned long mask, FileInfo const &info);
void get_file_info(FileInfo &info);
// The save information and the restored information themselves.
FileInfo &save_file_info();
FileInfo &restored_file_info();
