#pragma once
// The master-detail address table `AdressMaster`: the address list on the
// first tab of an outer sheet and, on four tabs, every detail of the
// selected address in nine child lists that follow the selection, with the
// address's primary values beside them. Six "P" buttons take a child entry
// as the address's primary value and write the address at once. The frame
// starts it on a thread of its own; several may be open at once.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "addresses/addresslist.h"
#include "addresses/childlists.h"
#include "runtime/ui/window.h"

namespace addresses {

namespace MasterWindow {
inline constexpr int Sheet = 1;
inline constexpr int GeneralTab = 2;
inline constexpr int Exit = 3;
inline constexpr int Emergency = 4;
inline constexpr int Unmark = 5;
inline constexpr int Export = 6;
inline constexpr int SortPanel = 7;
inline constexpr int SortChoice = 8;
inline constexpr int ContactsLabel = 9;
inline constexpr int ContactList = 10;
inline constexpr int KeyImage = 11;
inline constexpr int List = 12;
inline constexpr int Insert = 13;
inline constexpr int Change = 14;
inline constexpr int Delete = 15;
inline constexpr int SortSheet = 19;
inline constexpr int FirstSortTab = 20;   // tabs 20, 22, ... 54
inline constexpr int FirstSortEntry = 21; // entries 21, 23, ... 55
inline constexpr int CategoryChoice = 56;
inline constexpr int Refresh = 57;
inline constexpr int Print = 58;
inline constexpr int FindImage = 59;
inline constexpr int FilterPanel = 60;
inline constexpr int FilterOff = 61;
inline constexpr int WordStart = 62;
inline constexpr int WordEnd = 63;
inline constexpr int FilterLabel = 64;
inline constexpr int Mark = 65;
inline constexpr int MarkAll = 66;
inline constexpr int UnmarkAll = 67;
inline constexpr int FilterOn = 68;
inline constexpr int Dial = 69;
inline constexpr int Select = 70;

inline constexpr int CommunicationTab = 71;
inline constexpr int PrimaryGroup = 72; // caption: "[" full name "]"
inline constexpr int PEmail = 73;
inline constexpr int PTel = 75;
inline constexpr int PFax = 77;
inline constexpr int Www = 79;
inline constexpr int DialPhone = 84;
inline constexpr int PhoneList = 88;
inline constexpr int FaxList = 89;
inline constexpr int PrimaryPhone = 90;
inline constexpr int PrimaryFax = 94;
inline constexpr int Browser = 102;
inline constexpr int EMailList = 103;
inline constexpr int WebList = 104;
inline constexpr int PrimaryEMail = 111;
inline constexpr int PrimaryWeb = 112;

inline constexpr int PostalTab = 113;
inline constexpr int PPlz = 116;
inline constexpr int PostalList = 117;
inline constexpr int PrimaryPostal = 122;
inline constexpr int Bank = 124;
inline constexpr int Blz = 126;
inline constexpr int BankList = 127;
inline constexpr int BankNotes = 128;
inline constexpr int KontoNr = 130;
inline constexpr int Land = 137;
inline constexpr int Bundesland = 139;
inline constexpr int Strasse = 141;
inline constexpr int Strasse2 = 143;
inline constexpr int Postfach = 145;
inline constexpr int POrt = 147;
inline constexpr int PrimaryBank = 148;

inline constexpr int OtherTab = 149;
inline constexpr int DateList = 155;
inline constexpr int UserList = 156;
inline constexpr int Notes = 165;

constexpr int sortTab(int tab) { return FirstSortTab + 2 * (tab - 1); }
constexpr int sortEntry(int tab) { return FirstSortEntry + 2 * (tab - 1); }

// The list and its insert, change and delete buttons for each kind.
ChildListControls ChildControls(ChildKind kind);
// The "P" button beside a kind's list; 0: none.
int PrimaryButton(ChildKind kind);
} // namespace MasterWindow

inline constexpr const char* NoDataMessage = "Keine Daten vorhanden !";
inline constexpr const char* NoDataCaption = "Achtung";

// What the window shows of the selected address besides the lists.
struct MasterDisplay {
    std::string PTEL, PFAX, PEMAIL, PPLZ, PORT;
};

runtime::ui::WindowDecl AdressMasterWindow(MasterDisplay& display);

// The window's ten lists: the address list with the window's detail
// columns, the nine child lists that follow its selected address, and the
// primary values shown beside them. The window declares and attaches them;
// a caller without a window (benchmarks) binds their names once and runs
// the redisplay step where the window would.
class MasterLists {
public:
    // Reads the request the window is started with: build it before the procedure.
    MasterLists();
    ~MasterLists();
    MasterLists(const MasterLists&) = delete;
    MasterLists& operator=(const MasterLists&) = delete;

    // The lists' rows and variables into the window's controls.
    void declare(runtime::ui::WindowDecl& decl);
    // The child lists follow the main list in the procedure's redisplay and
    // sync, and take their keys at its set-up.
    void attach(core::WindowProcedure& procedure);
    // The names the lists' filters read, for a caller without a window.
    void BindNames();
    // The lists' part of the window's redisplay: the main list's step, then
    // every child list reloads from its first entry if the address changed.
    void RedisplayStep();

    AddressList& list() { return *list_; }
    AdressChildList& child(ChildKind kind);
    const std::vector<std::unique_ptr<AdressChildList>>& children() const { return children_; }
    MasterDisplay& shown() { return shown_; }

private:
    void rowLoaded(const core::lists::ListRow* row);
    void followSelection();

    MasterDisplay shown_;
    std::unique_ptr<AddressList> list_;
    std::vector<std::unique_ptr<AdressChildList>> children_;
    core::WindowProcedure* procedure_ = nullptr;
};

// Hands back GlobalResponse 1 after "&Uebernehmen" (select mode), else 2.
void AdressMaster();

} // namespace addresses
