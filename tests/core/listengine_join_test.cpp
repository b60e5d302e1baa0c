// A list whose rows show a second table's record beside their own: contact
// persons with the address they belong to.
#include <gtest/gtest.h>

#include <string>

#include "listengine_fixture.h"

namespace {
using namespace core;
using namespace core::lists;
using namespace listtest;
namespace ui = runtime::ui;

struct ContactsWithAddress : ListWindowTest {
    Station<Adressen> addresses;
    Station<Ansprechpartner> contacts;
    Adressen* adr = nullptr; // the list thread's address buffer

    ContactsWithAddress()
    {
        addresses.add(1, 3, [](Adressen& r, int i) {
            r.ADRESSNR = i;
            r.NAME = "Firma" + std::to_string(i);
            r.VORNAME = "V" + std::to_string(i);
        });
        // Contact i belongs to address i, contact 4 to an address that no longer exists.
        contacts.add(1, 4, [](Ansprechpartner& r, int i) {
            r.ANSPRECHPARTNERNR = i;
            r.ADRESSNR = i;
            r.NAME = std::string(1, char('E' - i)); // D, C, B, A: name order reverses number order
        });
    }

    void openList()
    {
        open(
            [] {
                Tables& t = tables();
                ListOptions options;
                options.displayFields = {&t.ANS12.NAME, &t.ANS12.ADRESSNR, &t.ADR.NAME, &t.ADR.VORNAME};
                options.orders = {{&t.ANS12.KEYNAME}};
                options.joinTable = &t.file(TableId::Adressen);
                options.joinKey = &t.ADR.KEYADRESSNR;
                options.joinLink = {&t.ANS12.ADRESSNR};
                return options;
            },
            TableId::Ansprechpartner,
            [this] {
                AcquireTable(TableId::Adressen);
                adr = &tables().ADR;
            });
    }
    std::string shown(int row, int column) { return runtime::valueToText(list().field(row - 1, column)); }
    void select(int row)
    {
        run.window->control(kList)->setChoice(row);
        post(ui::EVENT::NewSelection);
    }
};

TEST_F(ContactsWithAddress, EveryRowShowsItsAddressAndAContactWithoutOneShowsBlanks)
{
    openList();
    ASSERT_EQ(list().RecordsInQueue(), 4);
    const struct {
        const char* contact;
        const char* name;
        const char* firstName;
    } expected[] = {{"A", "", ""}, {"B", "Firma3", "V3"}, {"C", "Firma2", "V2"}, {"D", "Firma1", "V1"}};
    for (int row = 1; row <= 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(shown(row, 0), expected[row - 1].contact);
        EXPECT_EQ(shown(row, 2), expected[row - 1].name);
        EXPECT_EQ(shown(row, 3), expected[row - 1].firstName);
    }
    // Selecting a row fills both buffers; the orphan leaves the address blank.
    select(3);
    EXPECT_EQ(adr->NAME.get(), "Firma2");
    EXPECT_EQ(adr->VORNAME.get(), "V2");
    select(1);
    EXPECT_EQ(adr->NAME.get(), "");
    EXPECT_EQ(adr->VORNAME.get(), "");
    // A button re-reads both records as stored, the orphan's address blank again.
    act([](ListEngine& l) { l.FetchSelectedRecord(); });
    EXPECT_EQ(adr->NAME.get(), "");
    select(2);
    act([](ListEngine& l) { l.FetchSelectedRecord(); });
    EXPECT_EQ(adr->NAME.get(), "Firma3");
    EXPECT_EQ(adr->ADRESSNR, 3) << "the re-read fills the whole address";
}

TEST_F(ContactsWithAddress, AnAddressDeletedMeanwhileLeavesItsContactListedWithBlanks)
{
    openList();
    select(2);
    ASSERT_EQ(adr->NAME.get(), "Firma3");
    addresses.remove([](const Adressen& r) { return r.ADRESSNR == 3; });
    regainFocus();
    ASSERT_EQ(list().RecordsInQueue(), 4);
    EXPECT_EQ(shown(2, 0), "B");
    EXPECT_EQ(shown(2, 2), "");
    EXPECT_EQ(adr->NAME.get(), "");
}

TEST_F(ContactsWithAddress, AnEmptyPageClearsBothBuffers)
{
    openList();
    select(4);
    ASSERT_EQ(adr->NAME.get(), "Firma1");
    contacts.remove([](const Ansprechpartner&) { return true; });
    regainFocus();
    EXPECT_EQ(list().RecordsInQueue(), 0);
    EXPECT_EQ(run.buffer->findField("NAME")->value(), runtime::Value(std::string()));
    EXPECT_EQ(adr->NAME.get(), "");
    EXPECT_EQ(adr->VORNAME.get(), "");
}

} // namespace
