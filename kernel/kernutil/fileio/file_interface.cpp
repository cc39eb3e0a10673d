/*
 * Gives the save-file stream its default behaviour, built from the primitive reads and writes that
 * each form supplies. Positions, vectors and headers break down into doubles or longs, so a form
 * gets them without code of its own. write_data sends a tagged item to the write that suits its
 * type. The remaining defaults stand for a form without sequence numbers, line breaks or
 * self-describing values.
 */
#include "kernel/kernutil/fileio/file_interface.h"

#include <string.h>

#include "kernel/kernutil/errorsys/errorsys.h"
#include "kernel/kernutil/fileio/fileio_errmod.h"

FileInterface::~FileInterface() {}

// Refuses by default: a form that can hold verbatim text has to override this.
void FileInterface::write_literal_string(char const *, unsigned) { sys_error(FILEIO_UNKNOWN_SUBTYPE_BINARY); }

void FileInterface::write_position(position const &p) {
    write_double(p.x());
    write_double(p.y());
    write_double(p.z());
}

// Three statements, not three calls in the constructor's arguments: C++ leaves the order of
// argument evaluation open, and x, y and z must leave the stream in the order they were written.
position FileInterface::read_position() {
    double x = read_double();
    double y = read_double();
    double z = read_double();
    return position(x, y, z);
}

void FileInterface::write_vector(vector const &v) {
    write_double(v.x());
    write_double(v.y());
    write_double(v.z());
}

vector FileInterface::read_vector() {
    double x = read_double();
    double y = read_double();
    double z = read_double();
    return vector(x, y, z);
}

void FileInterface::write_header(int version, int records, int entities, int history) {
    write_long(version);
    write_long(records);
    write_long(entities);
    write_long(history);
}

// Takes the four numbers in the order of write_header and answers 1 whatever they hold; a form
// that can tell that no header is there overrides this.
int FileInterface::read_header(int &version, int &records, int &entities, int &history) {
    (void)set_mark();
    version = (int)read_long();
    records = (int)read_long();
    entities = (int)read_long();
    history = (int)read_long();
    return 1;
}

void FileInterface::write_sequence(int) {}
// Answers -1 without reading, which matches a write_sequence that puts nothing in the stream.
int FileInterface::read_sequence() { return -1; }
void FileInterface::write_newline(int) {}

void FileInterface::write_data(TaggedData const &item) {
    switch (item.type()) {
    case TaggedData::byte_type:
    case TaggedData::char_type:
        write_char((char)item.long_value());
        break;
    case TaggedData::short_type:
        write_short((short)item.long_value());
        break;
    case TaggedData::long_type:
    case TaggedData::enum_type:  // an enumeration item goes out as an integer
        write_long(item.long_value());
        break;
    case TaggedData::float_type:
        write_float((float)item.double_value());
        break;
    case TaggedData::double_type:
        write_double(item.double_value());
        break;
    case TaggedData::string_type:
    case TaggedData::long_string_type:
    case TaggedData::huge_string_type: {
        char const *s = item.string_value();
        // A null text goes out as an empty string, so the value keeps its place in the record. The
        // length 0 passed with it means "up to the terminator", which for "" is again nothing.
        write_string(s ? s : "", s ? (unsigned)strlen(s) : 0);
        break;
    }
    case TaggedData::true_type:
        // The words serve the forms that write text; a form that stores numbers uses the 1 alone.
        write_logical(1, "0", "1");
        break;
    case TaggedData::false_type:
        write_logical(0, "0", "1");
        break;
    case TaggedData::pointer_type:
        write_pointer(item.pointer_value());
        break;
    case TaggedData::level1_id_type:
        write_id(item.string_value(), 1);
        break;
    case TaggedData::level2_id_type:
        write_id(item.string_value(), 2);
        break;
    case TaggedData::subtype_start_type:
        write_subtype_start();
        break;
    case TaggedData::subtype_end_type:
        write_subtype_end();
        break;
    case TaggedData::terminator_type:
        write_terminator();
        break;
    case TaggedData::literal_type: {
        char const *s = item.string_value();
        write_literal_string(s ? s : "", s ? (unsigned)strlen(s) : 0);
        break;
    }
    case TaggedData::position_type:
        // An item without a position writes nothing at all, not three zeros; vectors below follow
        // the same rule.
        if (item.position_value())
            write_position(*item.position_value());
        break;
    case TaggedData::vector_type:
        if (item.vector_value())
            write_vector(*item.vector_value());
        break;
    default:
        break;
    }
}

// Null reads as the end of a record, so a form whose values tell their own type must override
// this.
TaggedData *FileInterface::read_data() { return nullptr; }

int FileInterface::unknown_types_ok() { return 1; }
