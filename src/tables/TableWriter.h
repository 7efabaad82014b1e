#pragma once
// Writes a table in the server's dialect (DbfTable.h) and its compound index file.
//
// Compound index file: 512-byte blocks. At 0 the tag directory (a header of two blocks and, at
// 1024, one leaf node listing the tags by name with the offset of each tag's header); then per
// tag a header of two blocks followed by its nodes.
// Tag header:
//   offset width  field
//        0     4  root node offset
//        4     4  free node list (-1)
//       12     2  key length
//       14     1  options (0x20 compact, 0x40 compound, 0x08 FOR clause, 0x80 the directory)
//       15     1  signature (1)
//      502     2  order (0 ascending)
//      506     2  FOR expression length (with its NUL)
//      510     2  key expression length (with its NUL)
//      512   512  key expression, NUL, FOR expression, NUL
// Leaf node (attributes 2, +1 for the root):
//        0     2  attributes
//        2     2  key count
//        4     4  left sibling (-1)      8  4  right sibling (-1)
//       12     2  free bytes
//       14     4  record number mask    18  1  duplicate count mask   19  1  trailing count mask
//       20     1  record number bits    21  1  duplicate count bits   22  1  trailing count bits
//       23     1  bytes per entry
//       24        entries (record number | duplicates << rbits | trailing << (rbits + dbits),
//                 little-endian); the keys without their shared prefix and trailing blanks are
//                 packed from the node's end backwards
// Interior node (attributes 0, +1 for the root): count, siblings, then per child its last key
// (full length), that key's record number and the child's offset, both 4 bytes big-endian.
#include <cstdint>
#include <string>
#include <vector>

#include "DbfTable.h"

namespace tables {

struct Row {
    bool deleted = false;
    std::vector<std::string> cells; // one per field; integers as decimal text
};

// The table file's bytes; updated is the last-update date (yyyymmdd).
std::string EncodeTable(const TableSchema& schema, const std::vector<Row>& rows, int32_t updated);
// The compound index file's bytes: every tag of the schema over the rows that are not deleted.
std::string EncodeCompoundIndex(const TableSchema& schema, const std::vector<Row>& rows);
// Writes both files, each through a temporary file renamed into place. 0, or the error number.
int WriteTablePair(const std::string& dataPath, const std::string& indexPath, const TableSchema& schema,
                   const std::vector<Row>& rows);

} // namespace tables
