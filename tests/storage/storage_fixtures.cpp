#include "storage_fixtures.h"

#include <gtest/gtest.h>

namespace storagetest {

void createAndOpen(TableFile& file)
{
    ASSERT_EQ(file.create(), NoError) << FILEERROR();
    ASSERT_EQ(file.open(), NoError) << FILEERROR();
}

std::vector<std::int64_t> addPeople(TableFile& file, const std::vector<std::string>& names)
{
    auto& p = file.record<People>();
    std::vector<std::int64_t> records;
    int nr = 0;
    file.stream(); // one commit for the lot
    for (const auto& name : names) {
        p.clear();
        p.NR = ++nr;
        p.NAME = name;
        EXPECT_EQ(file.add(), NoError) << name;
        records.push_back(file.pointer());
    }
    EXPECT_EQ(file.flush(), NoError);
    return records;
}

std::vector<std::string> readNames(TableFile& file, bool forward)
{
    auto& p = file.record<People>();
    std::vector<std::string> names;
    while ((forward ? file.next() : file.previous()) == NoError)
        names.push_back(p.NAME.get());
    EXPECT_EQ(ERRORCODE(), RecordNotAvailable);
    return names;
}

} // namespace storagetest
