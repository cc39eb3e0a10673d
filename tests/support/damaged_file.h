#pragma once
// Damaging save files in place, in the text form and in the tagged binary form alike: the
// records of a file are found by their type name, a record's references by their order, and
// a reference, a number, a name or a tag byte is changed where it stands. The binary form is
// walked by its tags, so the same edit lands on the same field in both forms.

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace obri_test {

// One item of a file: where it starts, its kind (the tag byte in binary, 0 in text) and its
// text (a name, or the item as written in text).
struct file_item {
    size_t at = 0;      // first byte of the item (the tag in binary)
    size_t length = 0;  // bytes of the whole item
    int tag = 0;
    std::string text;
};

// The items of a file after its header, in order; a record starts at a name item and ends
// with its terminator ("#" in text, tag 17 in binary).
class damaged_file {
public:
    damaged_file(std::string bytes, bool text) : bytes_(std::move(bytes)), text_(text) { scan(); }

    std::string const &bytes() const { return bytes_; }
    bool ok() const { return ok_; }

    // The index of the n-th item holding the name (a record's or a subtype's type), -1 when
    // there is none.
    int find_name(std::string const &name, int n = 0) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (is_name(items_[i]) && items_[i].text == name && n-- == 0)
                return (int)i;
        return -1;
    }
    // The record number of the record starting at item i: the count of records before it.
    // Records of a history section's streams and delta states are not numbered.
    int record_number(int item) const {
        int n = 0;
        bool numbered = true;
        for (int i = 0; i < item; ++i) {
            file_item const &it = items_[(size_t)i];
            if (is_name(it) && (it.text == "history_stream" || it.text == "delta_state"))
                numbered = false;
            if (is_terminator(it)) {
                n += numbered ? 1 : 0;
                numbered = true;
            }
        }
        return n;
    }
    // The record number of the n-th record of the type.
    int record_of(std::string const &name, int n = 0) const {
        int const at = find_name(name, n);
        return at < 0 ? -1 : record_number(at);
    }
    // The item of the k-th reference (from 0) at or after item i, -1 when the record ends first.
    int reference(int item, int k) const {
        for (size_t i = (size_t)item; i < items_.size() && !is_terminator(items_[i]); ++i)
            if (is_pointer(items_[i]) && k-- == 0)
                return (int)i;
        return -1;
    }
    // The item of the k-th integer at or after item i (text: a plain number token; binary:
    // tags 1 to 4).
    int integer(int item, int k) const {
        for (size_t i = (size_t)item; i < items_.size() && !is_terminator(items_[i]); ++i)
            if (is_integer(items_[i]) && k-- == 0)
                return (int)i;
        return -1;
    }

    // The k-th reference of the n-th record of the type now names record to.
    bool set_reference(std::string const &name, int n, int k, int to) {
        int const at = find_name(name, n);
        return at >= 0 && set_pointer(reference(at, k), to);
    }
    bool set_pointer(int item, int to) {
        if (item < 0)
            return false;
        file_item const &it = items_[(size_t)item];
        if (text_) {
            replace(it, "$" + std::to_string(to));
        } else {
            std::string b = bytes_;
            put_le32(b, it.at + 1, (uint32_t)to);
            bytes_ = b;
        }
        scan();
        return true;
    }
    // The integer item now holds v (binary: in the width it has).
    bool set_integer(int item, long v) {
        if (item < 0)
            return false;
        file_item const &it = items_[(size_t)item];
        if (text_) {
            replace(it, std::to_string(v));
        } else {
            int const width = it.tag == 1 ? 1 : it.tag == 2 ? 1 : it.tag == 3 ? 2 : 4;
            for (int i = 0; i < width; ++i)
                bytes_[it.at + 1 + (size_t)i] = (char)((unsigned long)v >> (8 * i));
        }
        scan();
        return true;
    }
    // A name item of the same length spelled otherwise.
    bool rename(int item, std::string const &to) {
        if (item < 0 || items_[(size_t)item].text.size() != to.size())
            return false;
        file_item const &it = items_[(size_t)item];
        size_t const start = text_ ? it.at : it.at + 2;
        bytes_.replace(start, to.size(), to);
        scan();
        return true;
    }
    // The tag byte of the item becomes b (binary only).
    bool set_tag(int item, unsigned char b) {
        if (text_ || item < 0)
            return false;
        bytes_[items_[(size_t)item].at] = (char)b;
        return true;
    }
    // The items from first to last (inclusive) are replaced by the bytes given.
    void replace_items(int first, int last, std::string const &with) {
        size_t const from = items_[(size_t)first].at;
        size_t const to = items_[(size_t)last].at + items_[(size_t)last].length;
        bytes_.replace(from, to - from, with);
        scan();
    }
    // Bytes inserted before item i.
    void insert_before(int item, std::string const &what) {
        bytes_.insert(items_[(size_t)item].at, what);
        scan();
    }
    // Where item i starts.
    size_t item_start(int item) const { return items_[(size_t)item].at; }
    // The item ending the record that item i is in, -1 when the file ends first.
    int terminator(int item) const {
        for (size_t i = (size_t)item; i < items_.size(); ++i)
            if (is_terminator(items_[i]))
                return (int)i;
        return -1;
    }
    // The first item at or after item i with the binary tag given, -1 when the record ends
    // first (binary only).
    int tagged(int item, int tag) const {
        if (text_ || item < 0)
            return -1;
        for (size_t i = (size_t)item; i < items_.size() && !is_terminator(items_[i]); ++i)
            if (items_[i].tag == tag)
                return (int)i;
        return -1;
    }
    // The bytes of item i from offset on (after its tag at 0) overwritten (binary only).
    bool overwrite(int item, size_t offset, std::string const &with) {
        if (text_ || item < 0 || offset + with.size() > items_[(size_t)item].length)
            return false;
        bytes_.replace(items_[(size_t)item].at + offset, with.size(), with);
        scan();
        return true;
    }
    // The record a reference item names.
    int pointer_value(int item) const {
        file_item const &it = items_[(size_t)item];
        return text_ ? atoi(it.text.c_str() + 1) : (int32_t)le(bytes_, it.at + 1, 4);
    }
    // The name item of record r, -1 when there is none.
    int record_item(int r) const {
        size_t i = 0;
        while (i < items_.size() && !is_name(items_[i]))
            ++i;
        for (; i < items_.size() && r > 0; ++i)
            if (is_terminator(items_[i]))
                --r;
        return r == 0 && i < items_.size() ? (int)i : -1;
    }
    // The k-th reference of record r now names record to.
    bool set_record_reference(int r, int k, int to) { return set_pointer(reference(record_item(r), k), to); }
    int record_reference(int r, int k) const { return pointer_value(reference(record_item(r), k)); }
    // The subtype object whose name is item i, with its brackets, becomes a reference to entry
    // of the restore's subtype table.
    void subtype_to_ref(int name_item, int entry) {
        int const open = name_item - 1;
        int depth = 0, close = open;
        for (int i = open; i < (int)items_.size(); ++i) {
            if (is_open(items_[(size_t)i]))
                ++depth;
            else if (is_close(items_[(size_t)i]) && --depth == 0) {
                close = i;
                break;
            }
        }
        std::string with;
        if (text_) {
            with = "{ ref " + std::to_string(entry) + " }";
        } else {
            with = std::string(1, (char)15) + binary_name("ref");
            std::string n(5, '\0');
            n[0] = (char)4;
            put_le32(n, 1, (uint32_t)entry);
            with += n + std::string(1, (char)16);
        }
        replace_items(open, close, with);
    }
    // Where the end marker of the entity records starts.
    int end_marker() const { return find_name(text_ ? "End-of-OBRI-data" : "End"); }
    // A record of the type with the references given inserted before the end marker; its
    // record number.
    int append_record(std::string const &name, std::vector<int> const &references) {
        int const at = end_marker();
        int const number = record_number(at);
        std::string r;
        if (text_) {
            r = name;
            for (int to : references)
                r += " $" + std::to_string(to);
            r += " #\n";
        } else {
            r = binary_name(name);
            for (int to : references)
                r += binary_pointer(to);
            r += binary_terminator();
        }
        insert_before(at, r);
        return number;
    }
    file_item const &item(int i) const { return items_[(size_t)i]; }
    int items() const { return (int)items_.size(); }

    // Items of the binary form, for building records to insert.
    static std::string binary_name(std::string const &name) {
        std::string s(1, (char)13);
        s += (char)name.size();
        return s + name;
    }
    static std::string binary_pointer(int to) {
        std::string s(5, '\0');
        s[0] = (char)12;
        put_le32(s, 1, (uint32_t)to);
        return s;
    }
    static std::string binary_terminator() { return std::string(1, (char)17); }

private:
    std::string bytes_;
    bool text_;
    bool ok_ = false;
    std::vector<file_item> items_;

    bool is_name(file_item const &it) const { return text_ ? it.tag == 'n' : it.tag == 13 || it.tag == 14; }
    bool is_terminator(file_item const &it) const { return text_ ? it.text == "#" : it.tag == 17; }
    bool is_pointer(file_item const &it) const { return text_ ? it.tag == '$' : it.tag == 12; }
    bool is_open(file_item const &it) const { return text_ ? it.text == "{" : it.tag == 15; }
    bool is_close(file_item const &it) const { return text_ ? it.text == "}" : it.tag == 16; }
    bool is_integer(file_item const &it) const { return text_ ? it.tag == 'i' : it.tag >= 1 && it.tag <= 4; }

    static void put_le32(std::string &b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + (size_t)i] = (char)(v >> (8 * i));
    }
    static uint32_t le(std::string const &b, size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= (uint32_t)(unsigned char)b[at + (size_t)i] << (8 * i);
        return v;
    }

    void replace(file_item const &it, std::string const &with) { bytes_.replace(it.at, it.length, with); }

    void scan() { ok_ = text_ ? scan_text() : scan_binary(); }

    // Text: the header is three lines (two below version 200); then white-space separated
    // tokens. A token that follows a line start or a "#" is a name.
    bool scan_text() {
        items_.clear();
        int const version = atoi(bytes_.c_str());
        int lines = version >= 200 ? 3 : 1;
        size_t at = 0;
        while (lines > 0 && at < bytes_.size())
            if (bytes_[at++] == '\n')
                --lines;
        bool name_next = true;
        while (at < bytes_.size()) {
            if (isspace((unsigned char)bytes_[at])) {
                ++at;
                continue;
            }
            size_t end = at;
            while (end < bytes_.size() && !isspace((unsigned char)bytes_[end]))
                ++end;
            file_item it;
            it.at = at;
            it.length = end - at;
            it.text = bytes_.substr(at, end - at);
            bool const number = it.text.find_first_not_of("-0123456789") == std::string::npos &&
                                it.text != "-";
            it.tag = it.text[0] == '$' ? '$' : (name_next || it.text == "{") ? 'n' : number ? 'i' : 0;
            if (it.text == "{")
                it.tag = '{';
            bool const was_brace = !items_.empty() && items_.back().text == "{";
            if (was_brace)
                it.tag = 'n';
            name_next = it.text == "#";
            // The first word of a line names a record or a part of one (a history section's
            // boards and bulletins).
            if (it.tag == 0 && (it.at == 0 || bytes_.find_last_not_of(" \t", it.at - 1) == std::string::npos ||
                                bytes_[bytes_.find_last_not_of(" \t", it.at - 1)] == '\n'))
                it.tag = 'n';
            items_.push_back(it);
            at = end;
        }
        return true;
    }

    // Binary: the 15-byte mark and four integers, then tagged items.
    bool scan_binary() {
        items_.clear();
        size_t at = 15 + 16;
        while (at < bytes_.size()) {
            file_item it;
            it.at = at;
            it.tag = (unsigned char)bytes_[at];
            size_t n = 1;
            auto need = [&](size_t k) { return at + k <= bytes_.size(); };
            switch (it.tag) {
            case 1: case 2: n = 2; break;
            case 3: n = 3; break;
            case 4: case 5: case 12: case 21: n = 5; break;
            case 6: n = 9; break;
            case 7: case 13: case 14:
                if (!need(2)) return false;
                n = 2 + (unsigned char)bytes_[at + 1];
                it.text = bytes_.substr(at + 2, n - 2);
                break;
            case 8:
                if (!need(3)) return false;
                n = 3 + le(bytes_, at + 1, 2);
                break;
            case 9: case 18:
                if (!need(5)) return false;
                n = 5 + le(bytes_, at + 1, 4);
                break;
            case 10: case 11: case 15: case 16: case 17: n = 1; break;
            case 19: case 20: n = 25; break;
            default: return false;
            }
            if (!need(n))
                return false;
            it.length = n;
            items_.push_back(it);
            at += n;
        }
        return true;
    }
};

}  // namespace obri_test
