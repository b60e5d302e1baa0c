/*
 * Joins the layers at start-up. Each window the frame can start is registered with the core under
 * a name. The print choice, the export and the address form go into the core's slots for called
 * windows. This lets core code reach output and address code without including it.
 */
#include "app/program.h"

#include "addresses/adressform.h"
#include "addresses/adressmaster.h"
#include "addresses/browseadressen.h"
#include "addresses/mitarbeiter.h"
#include "core/calledwindows.h"
#include "core/familiendaten.h"
#include "core/mainframe.h"
#include "lookups/anrede.h"
#include "lookups/benutzerfelder.h"
#include "lookups/kategorie.h"
#include "lookups/titel.h"
#include "output/adressexport.h"
#include "output/download.h"
#include "output/printchoice.h"

namespace app {

void RegisterProgram()
{
    core::RegisterFrameWindow("BrowseAnrede", lookups::BrowseAnrede);
    core::RegisterFrameWindow("BrowseTitel", lookups::BrowseTitel);
    core::RegisterFrameWindow("BrowseAdressKategorie", lookups::BrowseAdressKategorie);
    core::RegisterFrameWindow("BrowseBenutzerfelder", lookups::BrowseBenutzerfelder);
    core::RegisterFrameWindow("FamilienDaten", core::FamilienDaten);
    core::RegisterFrameWindow("BrowseMitarbeiter", addresses::BrowseMitarbeiter);
    core::RegisterFrameWindow("Download", output::Download);
    core::RegisterFrameWindow("BrowseAdressen", addresses::BrowseAdressen);
    core::RegisterFrameWindow("AdressMaster", addresses::AdressMaster);
    // These three fill single slots: registering again replaces the earlier procedure rather than
    // adding a second.
    core::RegisterPrintChoice(output::AdressPrintWhat);
    core::RegisterAddressExport(output::AdressExport);
    core::RegisterAddressForm(addresses::UpdateAdressen);
}

} // namespace app
