#include "core/mainframe.h"
#include "core/mainprogram.h"
#include "lookups/anrede.h"
#include "lookups/benutzerfelder.h"
#include "lookups/kategorie.h"
#include "lookups/titel.h"

int main()
{
    core::RegisterFrameWindow("BrowseAnrede", lookups::BrowseAnrede);
    core::RegisterFrameWindow("BrowseTitel", lookups::BrowseTitel);
    core::RegisterFrameWindow("BrowseAdressKategorie", lookups::BrowseAdressKategorie);
    core::RegisterFrameWindow("BrowseBenutzerfelder", lookups::BrowseBenutzerfelder);
    return core::RunProgram();
}
