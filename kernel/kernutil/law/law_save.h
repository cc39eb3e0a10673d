#pragma once
// Laws in save files: a law travels as its form-1 text followed by the items its text refers
// to (law::save writes it). Restoring reads them back and parses the text with the items.

class law;
class law_data;

// Reads a law record at the active stream's position: the law, one use for the caller. A
// damaged record raises the restore's error (an unreadable text LAW_SYNTAX) and leaves
// nothing in use.
law *restore_law();
// Reads one item record: the item, one use for the caller. An unknown tag raises
// LAW_DATA_UNKNOWN.
law_data *restore_law_data();
