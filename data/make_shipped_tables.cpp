// make_shipped_tables <datadir> <workdir>
//
// Creates the country, federal-state and date-name table files in <workdir>
// from the texts in <datadir>, each only when it is missing there; existing
// files are never touched.

#include <exception>
#include <iostream>

#include "core/shippedtables.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: make_shipped_tables <datadir> <workdir>\n";
        return 2;
    }
    try {
        for (const std::string& file : core::makeShippedTables(argv[1], argv[2]))
            std::cout << "created " << file << "\n";
    } catch (const std::exception& e) {
        std::cerr << "make_shipped_tables: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
