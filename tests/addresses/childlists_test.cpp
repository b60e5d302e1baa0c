// The nine child lists of the address form: loading for the address on
// screen, editing through the entry forms, the refresh on regaining the
// focus, the telephone list's hold, the menus and the first-digit locator.
#include "addresses/childlists.h"

#include "addressform_fixture.h"
#include "addresses/entryforms.h"
#include "runtime/ui/dialogs.h"

namespace addresstest {
namespace {

namespace keys = runtime::ui::KeyCodes;
namespace ef = addresses::EntryForm;

// One child entry of each kind for address `number`, `n` times.
struct ChildLists : AddressForms {
    void addEntries(std::int32_t number, int n)
    {
        static int nextId = 1;
        for (int i = 1; i <= n; ++i) {
            const std::string text = "E" + std::to_string(i);
            addChild(TableId::Ansprechpartner, number, {{"ANSPRECHPARTNERNR", std::int64_t(nextId)}, {"NAME", text}});
            addChild(TableId::AdressPhone, number, {{"BESCHREIBUNG", text}});
            addChild(TableId::AdressFax, number, {{"BESCHREIBUNG", text}});
            addChild(TableId::AdressEMail, number, {{"BESCHREIBUNG", text}});
            addChild(TableId::AdressWWW, number, {{"KATEGORIE", text}});
            addChild(TableId::AdressBank, number, {{"BANK", text}});
            addChild(TableId::AdressUser, number, {{"BESCHREIBUNG", text}});
            addChild(TableId::AdressDates, number, {{"BESCHREIBUNG", text}});
            addChild(TableId::AdressAdress, number, {{"ADRADRID", std::int64_t(nextId)}, {"TYP", text}});
            ++nextId;
        }
    }
    // Another station deletes the first entry of `table` whose `field` holds `text`.
    static void deleteWhere(TableId table, const char* field, const std::string& text)
    {
        runtime::ThreadData other;
        runtime::ScopedThreadData use(other);
        st::TableFile& file = tables().file(table);
        ASSERT_EQ(file.open(SharedOpenMode), 0);
        file.set();
        while (file.next() == 0)
            if (runtime::valueToText(tables().record(table).findField(field)->value()) == text) {
                EXPECT_EQ(file.del(), 0);
                break;
            }
        file.close();
    }
    // The column each kind's test text stands in.
    static int textColumn(ChildKind kind)
    {
        switch (kind) {
        case ChildKind::Contact: return 1;
        case ChildKind::Postal: return 6;
        default: return 0;
        }
    }
    // A real click of the right button below the list's last row, its tab
    // (and the tabs around that) turned to the front first.
    void rightClick(int list)
    {
        for (ui::Control* c = window->control(list); c && c->decl().parent;) {
            ui::Control* parent = window->control(c->decl().parent);
            if (parent && parent->kind() == ui::ControlKind::Tab)
                window->setProperty(parent->decl().parent, ui::Property::Selected, std::int64_t(parent->number()));
            c = parent;
        }
        driver.settle();
        driver.clickList(*window, list, -3, Qt::RightButton);
        driver.settle();
    }
};

TEST_F(ChildLists, ANewAddressShowsNineEmptyListsWithoutChangeAndDelete)
{
    addEntries(5, 2); // another address's entries
    ASSERT_NE(openAddress(InsertRecord), nullptr);
    for (const ChildKind kind : kAllKinds) {
        SCOPED_TRACE(addresses::ChildList(kind).label);
        EXPECT_TRUE(rows(*window, af::List(kind)).empty());
        EXPECT_TRUE(enabled(*window, af::InsertButton(kind)));
        EXPECT_FALSE(enabled(*window, af::ChangeButton(kind)));
        EXPECT_FALSE(enabled(*window, af::DeleteButton(kind)));
    }
    // Their records are cleared, so "P" takes blanks.
    Tables& t = tables();
    EXPECT_EQ(t.ADRPHO.NUMMER.get(), "");
    EXPECT_EQ(t.ADRADR.ADRADRID, 0);
}

TEST_F(ChildLists, AnEntryAddedThroughAListBelongsToTheAddressAndIsSelected)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(17)}, {"NAME", "Weber"}});
    addEntries(17, 2);
    addEntries(4, 1);
    ASSERT_NE(openAddress(ChangeRecord, readAddress(17)), nullptr);
    EXPECT_EQ(rows(*window, af::List(ChildKind::Phone)), (std::vector<std::string>{"E1", "E2"}));
    press(*window, af::InsertButton(ChildKind::Phone));
    ui::Window* phone = waitForForm("Telefonnummer erfassen");
    ASSERT_NE(phone, nullptr);
    // The form shows the owning number and does not let it be changed.
    EXPECT_EQ(shown(*phone, ef::Number), "17");
    EXPECT_FALSE(enabled(*phone, ef::Number));
    type(*phone, ef::Field(0), "A-Zentrale");
    type(*phone, ef::Field(1), "0211 1");
    press(*phone, ef::Save);
    ASSERT_TRUE(driver.runUntil([&] { return active() == window; }));
    driver.settle();
    EXPECT_EQ(rows(*window, af::List(ChildKind::Phone)), (std::vector<std::string>{"E1", "E2", "A-Zentrale"}));
    EXPECT_EQ(window->choice(af::List(ChildKind::Phone)), 3);
    EXPECT_EQ(column(TableId::AdressPhone, "ADRESSNR"), (std::vector<std::string>{"17", "17", "4", "17"}));
    // The address form still saves in its own mode.
    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::Adressen, "ADRESSNR"), std::vector<std::string>{"17"});
}

// Regaining the focus reloads every list, so that it shows what other
// stations did meanwhile; the entry the user selected stays selected: the
// click that brings the window forward (on "P", say) acts on it. A selected
// entry that is gone gives way to the first one.
TEST_F(ChildLists, RegainingTheFocusShowsOtherStationsEntriesAndKeepsTheSelectedOne)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(9)}, {"NAME", "Weber"}});
    addEntries(9, 3);
    ASSERT_NE(openAddress(ChangeRecord, readAddress(9)), nullptr);
    for (const ChildKind kind : kAllKinds) {
        selectRow(*window, af::List(kind), 3);
        EXPECT_EQ(window->choice(af::List(kind)), 3);
    }
    // Another station adds an entry meanwhile and deletes the selected fax.
    addChild(TableId::AdressPhone, 9, {{"BESCHREIBUNG", "E0"}});
    deleteWhere(TableId::AdressFax, "BESCHREIBUNG", "E3");
    post(*window, ui::EVENT::GainFocus);
    for (const ChildKind kind : kAllKinds) {
        SCOPED_TRACE(addresses::ChildList(kind).label);
        const std::vector<std::string> shown = rows(*window, af::List(kind), textColumn(kind));
        const int choice = window->choice(af::List(kind));
        ASSERT_GE(choice, 1);
        EXPECT_EQ(shown[std::size_t(choice - 1)], kind == ChildKind::Fax ? "E1" : "E3");
    }
    EXPECT_EQ(rows(*window, af::List(ChildKind::Phone)).size(), 4u);

    // An entry further down than the first page shows at the top of the page.
    addEntries(9, 12);
    post(*window, ui::EVENT::GainFocus);
    const int phones = af::List(ChildKind::Phone);
    post(*window, ui::EVENT::ScrollBottom, phones);
    const std::string last = rows(*window, phones).at(std::size_t(window->choice(phones) - 1));
    ASSERT_EQ(last, "E12");
    post(*window, ui::EVENT::GainFocus);
    EXPECT_EQ(rows(*window, phones).at(std::size_t(window->choice(phones) - 1)), last);
}

TEST_F(ChildLists, OnlyTheTelephoneListHoldsBeforeADelete)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(9)}, {"NAME", "Alt"}});
    addEntries(9, 1);
    // Another workstation holds both the telephone and the fax entry.
    OtherStation other;
    other([](Tables& o) {
        for (TableId table : {TableId::AdressPhone, TableId::AdressFax}) {
            ASSERT_EQ(o.file(table).open(SharedOpenMode), 0);
            o.record(table).findField("ADRESSNR")->setValue(std::int64_t(9));
            o.file(table).hold(0);
            ASSERT_EQ(o.file(table).get(*o.record(table).findKey("KEYADRESSNR")), 0);
        }
    });
    ASSERT_NE(openAddress(ChangeRecord, readAddress(9)), nullptr);
    press(*window, af::DeleteButton(ChildKind::Phone));
    ASSERT_EQ(boxes(), std::vector<std::string>{"Netzwerk-Nachricht: Datensatz ist in Bearbeitung..."});
    EXPECT_EQ(active(), window);
    EXPECT_EQ(rows(*window, af::List(ChildKind::Phone)).size(), 1u);

    press(*window, af::DeleteButton(ChildKind::Fax));
    ui::Window* fax = waitForForm("Faxnummer löschen?");
    ASSERT_NE(fax, nullptr);
    press(*fax, ef::Cancel);
    ASSERT_TRUE(driver.runUntil([&] { return active() == window; }));
    driver.settle();

    type(*window, af::Name, "Neu");
    press(*window, af::Save);
    ASSERT_TRUE(finished());
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_EQ(column(TableId::Adressen, "NAME"), std::vector<std::string>{"Neu"});
    EXPECT_EQ(column(TableId::AdressPhone, "ADRESSNR"), std::vector<std::string>{"9"});
}

TEST_F(ChildLists, EveryListButThePostalOneOffersItsEditMenu)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(9)}, {"NAME", "Alt"}});
    add(TableId::AdressPhone, {{"ADRESSNR", std::int64_t(9)}, {"NUMMER", "1"}});
    add(TableId::AdressAdress, {{"ADRESSNR", std::int64_t(9)}, {"ADRADRID", std::int64_t(1)}});
    ASSERT_NE(openAddress(ChangeRecord, readAddress(9)), nullptr);
    for (const ChildKind kind : kAllKinds) {
        SCOPED_TRACE(addresses::ChildList(kind).label);
        const std::size_t before = responder.asked().size();
        rightClick(af::List(kind));
        if (kind == ChildKind::Postal) {
            EXPECT_EQ(responder.asked().size(), before);
            continue;
        }
        ASSERT_EQ(responder.asked().size(), before + 1);
        EXPECT_EQ(responder.asked().back().kind, ui::DialogRequest::Kind::Popup);
        EXPECT_EQ(responder.asked().back().text, kind == ChildKind::Phone ? "&Einfügen|&Bearbeiten|&Löschen"
                                                                          : "&Einfügen|~&Bearbeiten|~&Löschen");
    }
    // Item 2 of the telephone list's menu opens its change form.
    responder.script(2);
    rightClick(af::List(ChildKind::Phone));
    ui::Window* phone = waitForForm("Telefonnummer bearbeiten");
    ASSERT_NE(phone, nullptr);
    press(*phone, ef::Cancel);
}

// The first-digit locator works on the owning number: a digit it begins
// with steps down a row, any other character goes back to the first entry.
TEST_F(ChildLists, TypingTheAddressNumbersFirstDigitStepsThroughTheList)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(17)}, {"NAME", "Alt"}});
    addEntries(17, 3);
    ASSERT_NE(openAddress(ChangeRecord, readAddress(17)), nullptr);
    const int list = af::List(ChildKind::Phone);
    auto typeKey = [&](char c) {
        ui::EventDetails key;
        key.keyCode = c;
        key.keyChar = c;
        post(*window, ui::EVENT::AlertKey, list, key);
    };
    typeKey('1');
    EXPECT_EQ(window->choice(list), 2);
    typeKey('1');
    EXPECT_EQ(window->choice(list), 3);
    typeKey('x');
    EXPECT_EQ(window->choice(list), 1);
}

TEST_F(ChildLists, AUserDefinedValueGoesAtOnceWithoutAQuestion)
{
    add(TableId::Adressen, {{"ADRESSNR", std::int64_t(9)}, {"NAME", "Alt"}});
    addChild(TableId::AdressUser, 9, {{"BESCHREIBUNG", "Hobby"}, {"INHALT", "Segeln"}});
    addChild(TableId::AdressUser, 9, {{"BESCHREIBUNG", "Kind"}, {"INHALT", "Jan"}});
    ASSERT_NE(openAddress(ChangeRecord, readAddress(9)), nullptr);
    press(*window, af::DeleteButton(ChildKind::User));
    EXPECT_EQ(active(), window);
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    EXPECT_EQ(rows(*window, af::List(ChildKind::User)), std::vector<std::string>{"Kind"});
    EXPECT_EQ(column(TableId::AdressUser, "BESCHREIBUNG"), std::vector<std::string>{"Kind"});
}

} // namespace
} // namespace addresstest
