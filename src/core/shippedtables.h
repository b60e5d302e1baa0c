#pragma once
// The contents shipped in the read-only tables (countries, federal states,
// date and time names), kept as readable text under data/ and turned into
// table files by the make_shipped_tables tool.
//
// Text form: lines starting with "#" and blank lines are comments; the first
// other line names the fields ("LANDESID | LAND | VORWAHL"); every further line
// is one record with its values in that order, separated by "|", surrounding
// blanks removed. Fields not named stay blank or zero.

#include <functional>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/storage/record.h"

namespace core {

// A shipped text that does not fit its table: the line number and what is wrong.
struct ShippedContentsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Fills `record` from each record line in turn and calls `add` after each.
// Throws ShippedContentsError for an unknown field name, a line with the wrong
// number of values, a value wider than its field or a number that is not one.
void readShippedContents(std::istream& in, runtime::storage::Record& record, const std::function<void()>& add);

// The three shipped tables: the text file under the data folder for each.
struct ShippedTable {
    const char* textFile;
    std::function<std::unique_ptr<runtime::storage::Record>()> makeRecord;
};
const std::vector<ShippedTable>& shippedTables();

// Creates each shipped table file in `workDir` that is missing there, filled
// from `dataDir`; an existing file is never touched. Returns the names of the
// files created. Throws ShippedContentsError or std::runtime_error on failure
// (a file that was being created is removed again).
std::vector<std::string> makeShippedTables(const std::string& dataDir, const std::string& workDir);

} // namespace core
