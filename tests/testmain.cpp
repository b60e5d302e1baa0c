// Every test program starts as the application does, in the locale the
// environment names (Qt applies it when it starts anyway), so that running the
// suite under a German locale shows any conversion that follows it.
#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
