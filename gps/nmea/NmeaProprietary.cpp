// The manufacturer table (fill order as registered, sorted on first use) and
// the proprietary sentence class.
#include "gps/nmea/NmeaProprietary.h"

namespace {
// A three-letter manufacturer code and its display name; Fill turns each row into one
// CNmeaManufacturer entry.
struct ManufacturerRow {
    const char* code;
    const char* name;
};

// Rows are kept in listing order. Fill sorts the entries it builds, so Find's binary search does
// not depend on the order written here.
const ManufacturerRow kManufacturers[] = {
    {"AAR", "Asian American Resources"},
    {"ACE", "Auto-Comm Engineering Corporation"},
    {"ACR", "ACR Electronics, Inc."},
    {"ACS", "Arco Solar Inc."},
    {"ACT", "Advanced Control Technology"},
    {"AGI", "Airguide Instrument Company"},
    {"AHA", "Autohelm of America"},
    {"AIP", "Aiphone Corporation"},
    {"ALD", "Alden Electronics, Inc."},
    {"AMR", "AMR Systems"},
    {"AMT", "Airmar Technology"},
    {"ANS", "Antenna Specialists"},
    {"ANX", "Analytyx Electronic Systems"},
    {"ANZ", "Anschutz of America"},
    {"APC", "Apelco"},
    {"APN", "American Pioneer, Inc."},
    {"APX", "Amperex, Inc."},
    {"AQC", "Aqua-Chem, Inc."},
    {"AQD", "Aquadynamics, Inc."},
    {"AQM", "Aqua Meter Instrument Company"},
    {"ASP", "American Solar Power"},
    {"ATE", "Aetna Engineering"},
    {"ATM", "Atlantic Marketing Company, Inc."},
    {"ATR", "Airtron"},
    {"ATV", "Activation, Inc."},
    {"AVN", "Advanced Navigation, Inc."},
    {"AWA", "Awa New Zealand, Limited"},
    {"BBL", "BBL Industries, Inc."},
    {"BBR", "BBR and Associates"},
    {"BDV", "Brisson Development, Inc."},
    {"BEC", "Boat Electric Corporation"},
    {"BGS", "Barringer Geoservice"},
    {"BGT", "Brookes and Gatehouse, Inc."},
    {"BHE", "BH Electronics"},
    {"BHR", "Bahr Technologies, Inc."},
    {"BLB", "Bay Laboratories"},
    {"BMC", "BMC"},
    {"BME", "Bartel Marine Electronics"},
    {"BNI", "Neil Brown Instrument Systems"},
    {"BNS", "Bowditch Navigation Systems"},
    {"BRM", "Mel Barr Company"},
    {"BRY", "Byrd Industries"},
    {"BTH", "Benthos, Inc."},
    {"BTK", "Baltek Corporation"},
    {"BTS", "Boat Sentry, Inc."},
    {"BXA", "Bendix-Avalex, Inc."},
    {"CAT", "Catel"},
    {"CBN", "Cybernet Marine Products"},
    {"CCA", "Copal Corporation of America"},
    {"CCC", "Coastal Communications Company"},
    {"CCL", "Coastal Climate Company"},
    {"CCM", "Coastal Communications"},
    {"CDC", "Cordic Company"},
    {"CEC", "Ceco Communications, Inc."},
    {"CHI", "Charles Industries, Limited"},
    {"CKM", "Cinkel Marine Electronics Industries"},
    {"CMA", "Societe Nouvelle D'Equipment du Calvados"},
    {"CMC", "Coe Manufacturing Company"},
    {"CME", "Cushman Electronics, Inc."},
    {"CMP", "C-Map, s.r.l."},
    {"CMS", "Coastal Marine Sales Company"},
    {"CMV", "CourseMaster USA, Inc."},
    {"CNV", "Coastal Navigator"},
    {"CNX", "Cynex Manufacturing Company"},
    {"CPL", "Computrol, Inc."},
    {"CPN", "Compunav"},
    {"CPS", "Columbus Positioning Systems"},
    {"CPT", "CPT, Inc."},
    {"CRE", "Crystal Electronics, Limited"},
    {"CRO", "The Caro Group"},
    {"CRY", "Crystek Crystals Corporation"},
    {"CSM", "Comsat Maritime Services"},
    {"CST", "Cast, Inc."},
    {"CSV", "Combined Services"},
    {"CTA", "Current Alternatives"},
    {"CTB", "Cetec Benmar"},
    {"CTC", "Cell-tech Communications"},
    {"CTE", "Castle Electronics"},
    {"CTL", "C-Tech, Limited"},
    {"CNI", "Continental Instruments"},
    {"CWD", "Cubic Western Data"},
    {"CWV", "Celwave R.F., Inc."},
    {"CYZ", "cYz, Inc."},
    {"DCC", "Dolphin Components Corporation"},
    {"DEB", "Debeg GmbH"},
    {"DFI", "Defender Industries, Inc."},
    {"DGC", "Digicourse, Inc."},
    {"DME", "Digital Marine Electronics Corporation"},
    {"DMI", "Datamarine, Inc."},
    {"DNS", "Dornier System GmbH"},
    {"DNT", "Del Norte Technology, Inc."},
    {"DPS", "Danaplus, Inc."},
    {"DRL", "R.L. Drake Company"},
    {"DSC", "Dynascan Corporation"},
    {"DYN", "Dynamote Corporation"},
    {"DYT", "Dytek Laboratories, Inc."},
    {"EBC", "Emergency Beacon Corporation"},
    {"ECT", "Echotec, Inc."},
    {"EEV", "EEV, Inc."},
    {"EFC", "Efcom Communication Systems"},
    {"ELD", "Electronic Devices, Inc."},
    {"EMC", "Electric Motion Company"},
    {"EMS", "Electro Marine Systems, Inc."},
    {"ENA", "Energy Analysts, Inc."},
    {"ENC", "Encron, Inc."},
    {"EPM", "Epsco Marine"},
    {"EPT", "Eastprint, Inc."},
    {"ERC", "The Ericsson Corporation"},
    {"ESA", "European Space Agency"},
    {"FDN", "Fluiddyne"},
    {"FHE", "Fish Hawk Electronics"},
    {"FJN", "Jon Fluke Company"},
    {"FMM", "First Mate Marine Autopilots"},
    {"FNT", "Franklin Net and Twine, Limited"},
    {"FRC", "The Fredericks Company"},
    {"FTG", "T.G. Faria Corporation"},
    {"FUJ", "Fujitsu Ten Corporation of America"},
    {"FEC", "Furuno Electric Company"},
    {"FUR", "Furuno, USA Inc."},
    {"GAM", "GRE America, Inc."},
    {"GCA", "Gulf Cellular Associates"},
    {"GES", "Geostar Corporation"},
    {"GFC", "Graphic Controls, Corporation"},
    {"GIS", "Galax Integrated Systems"},
    {"GPI", "Global Positioning Instrument Corporation"},
    {"GRM", "Garmin Corporation"},
    {"GSC", "Gold Star Company, Limited"},
    {"GTO", "Gro Electronics"},
    {"GVE", "Guest Corporation"},
    {"GVT", "Great Valley Technology"},
    {"HAL", "HAL Communications Corporation"},
    {"HAR", "Harris Corporation"},
    {"HIG", "Hy-Gain"},
    {"HIT", "Hi-Tec"},
    {"HPK", "Hewlett-Packard"},
    {"HRC", "Harco Manufacturing Company"},
    {"HRT", "Hart Systems, Inc."},
    {"HTI", "Heart Interface, Inc."},
    {"HUL", "Hull Electronics Company"},
    {"HWM", "Honeywell Marine Systems"},
    {"ICO", "Icom of America, Inc."},
    {"IFD", "International Fishing Devices"},
    {"IFI", "Instruments for Industry"},
    {"IME", "Imperial Marine Equipment"},
    {"IMI", "I.M.I."},
    {"IMM", "ITT MacKay Marine"},
    {"IMP", "Impulse Manufacturing, Inc."},
    {"IMT", "International Marketing and Trading, Inc."},
    {"INM", "Inmar Electronic and Sales"},
    {"INT", "Intech, Inc."},
    {"IRT", "Intera Technologies, Limited"},
    {"IST", "Innerspace Technology, Inc."},
    {"ITM", "Intermarine Electronics, Inc."},
    {"ITR", "Itera, Limited"},
    {"JAN", "Jan Crystals"},
    {"JFR", "Ray Jefferson"},
    {"JMT", "Japan Marine Telecommunications"},
    {"JRC", "Japan Radio Company, Inc."},
    {"JRI", "J-R Industries, Inc."},
    {"JTC", "J-Tech Associates, Inc."},
    {"JTR", "Jotron Radiosearch, Limited"},
    {"KBE", "KB Electronics, Limited"},
    {"KBM", "Kennebec Marine Company"},
    {"KLA", "Klein Associates, Inc."},
    {"KMR", "King Marine Radio Corporation"},
    {"KNG", "King Radio Corporation"},
    {"KOD", "Koden Electronics Company, Limited"},
    {"KRP", "Krupp International, Inc."},
    {"KVH", "KVH Company"},
    {"KYI", "Kyocera International, Inc."},
    {"LAT", "Latitude Corporation"},
    {"LEC", "Lorain Electronics Corporation"},
    {"LMM", "Lamarche Manufacturing Company"},
    {"LRD", "Lorad"},
    {"LSE", "Littlemore Scientific Engineering"},
    {"LSP", "Laser Plot, Inc."},
    {"LTF", "Littlefuse, Inc."},
    {"LWR", "Lowrance Electronics Corporation"},
    {"MCL", "Micrologic, Inc."},
    {"MDL", "Medallion Instruments, Inc."},
    {"MEC", "Marine Engine Center, Inc."},
    {"MEG", "Maritec Engineering GmbH"},
    {"MFR", "Modern Products, Limited"},
    {"MFW", "Frank W. Murphy Manufacturing"},
    {"MGM", "Magellan Corporation"},
    {"MGS", "MG Electronic Sales Corporation"},
    {"MIE", "Mieco, Inc."},
    {"MIM", "Marconi International Marine Company"},
    {"MLE", "Martha Lake Electronics"},
    {"MLN", "Matlin Company"},
    {"MLP", "Marlin Products"},
    {"MLT", "Miller Technologies"},
    {"MMB", "Marsh-McBirney, Inc."},
    {"MME", "Marks Marine Engineering"},
    {"MMP", "Metal Marine Pilot, Inc."},
    {"MMS", "Mars Marine Systems"},
    {"MNI", "Micro-Now Instrument Company"},
    {"MNT", "Marine Technology"},
    {"MNX", "Marinex"},
    {"MOT", "Motorola"},
    {"MPN", "Memphis Net and Twine Company, Inc."},
    {"MQS", "Marquis Industries, Inc."},
    {"MRC", "Marinecomp, Inc."},
    {"MRE", "Morad Electronics Corporation"},
    {"MRP", "Mooring Products of New England"},
    {"MRR", "II Morrow, Inc."},
    {"MRS", "Marine Radio Service"},
    {"MSB", "Mitsubishi Electric Company, Limited"},
    {"MSE", "Master Electronics"},
    {"MSM", "Master Mariner, Inc."},
    {"MST", "Mesotech Systems, Limited"},
    {"MTA", "Marine Technical Associates"},
    {"MTG", "Marine Technical Assistance Group"},
    {"MTK", "Martech, Inc."},
    {"MTR", "Mitre Corporation, Inc."},
    {"MTS", "Mets, Inc."},
    {"MUR", "Murata Erie North America"},
    {"MVX", "Magnavox Advanced Products and Systems Company"},
    {"MXX", "Maxxima Marine"},
    {"MES", "Marine Electronics Service, Inc."},
    {"NAT", "Nautech, Limited"},
    {"NEF", "New England Fishing Gear, Inc."},
    {"NMR", "Newmar"},
    {"NGS", "Navigation Sciences, Inc."},
    {"NOM", "Nav-Com, Inc."},
    {"NOV", "NovAtel Communications, Limited"},
    {"NSM", "Northstar Marine"},
    {"NTK", "Novatech Designs, Limited"},
    {"NVC", "Navico"},
    {"NVS", "Navstar"},
    {"NVO", "Navionics, s.p.a."},
    {"OAR", "O.A.R. Corporation"},
    {"ODE", "Ocean Data Equipment Corporation"},
    {"ODN", "Odin Electronics, Inc."},
    {"OIN", "Ocean Instruments, Inc."},
    {"OKI", "Oki Electronic Industry Company"},
    {"OLY", "Navstar Limited (Polytechnic Electronics)"},
    {"OMN", "Omnetics"},
    {"ORE", "Ocean Research"},
    {"OTK", "Ocean Technology"},
    {"PCE", "Pace"},
    {"PDM", "Prodelco Marine Systems"},
    {"PLA", "Plath, C. Division of Litton"},
    {"PLI", "Pilot Instruments"},
    {"PMI", "Pernicka Marine Products"},
    {"PMP", "Pacific Marine Products"},
    {"PRK", "Perko, Inc."},
    {"PSM", "Pearce-Simpson"},
    {"PTC", "Petro-Com"},
    {"PTG", "P.T.I./Guest"},
    {"PTH", "Pathcom, Inc."},
    {"RAC", "Racal Marine, Inc."},
    {"RAE", "RCA Astro-Electronics"},
    {"RAY", "Raytheon Marine Company"},
    {"RCA", "RCA Service Company"},
    {"RCH", "Roach Engineering"},
    {"RCI", "Rochester Instruments, Inc."},
    {"RDI", "Radar Devices"},
    {"RDM", "Ray-Dar Manufacturing Company"},
    {"REC", "Ross Engineering Company"},
    {"RFP", "Rolfite Products, Inc."},
    {"RGC", "RCS Global Communications, Inc."},
    {"RGY", "Regency Electronics, Inc."},
    {"RMR", "RCA Missile and Surface Radar"},
    {"RSL", "Ross Laboratories, Inc."},
    {"RSM", "Robertson-Shipmate, USA"},
    {"RWI", "Rockwell International"},
    {"RME", "Racal Marine Electronics"},
    {"RTN", "Robertson Tritech Nyaskaien A/S"},
    {"SAI", "SAIT, Inc."},
    {"SBR", "Sea-Bird Electronics, Inc."},
    {"SCR", "Signalcrafters, Inc."},
    {"SEA", "SEA"},
    {"SEC", "Sercel Electronics of Canada"},
    {"SEP", "Steel and Engine Products, Inc."},
    {"SFN", "Seafarer Navigation International, Limited"},
    {"SGC", "SGC, Inc."},
    {"SIG", "Signet, Inc."},
    {"SIM", "Simrad, Inc."},
    {"SKA", "Skantek Corporation"},
    {"SKP", "Skipper Electronics A/S"},
    {"SME", "Shakespeare Marine Electronics"},
    {"SMF", "Seattle Marine and Fishing Supply Company"},
    {"SML", "Simerl Instruments"},
    {"SMI", "Sperry Marine, Inc."},
    {"SNV", "Starnav Corporation"},
    {"SOM", "Sound Marine Electronics, Inc."},
    {"SOV", "Sell Overseas America"},
    {"SPL", "Spelmar"},
    {"SPT", "Sound Powered Telephone"},
    {"SRD", "SRD Labs"},
    {"SRS", "Scientific Radio Systems, Inc."},
    {"SRT", "Standard Radio and Telefon AB"},
    {"SSI", "Sea Scout Industries"},
    {"STC", "Standard Communications"},
    {"STI", "Sea-Temp Instrument Corporation"},
    {"STM", "Si-Tex Marine Electronics"},
    {"SVY", "Savoy Electronics"},
    {"SWI", "Swoffer Marine Instruments, Inc."},
    {"SRS", "Shipmate, Rauff & Sorensen, A/S"},
    {"TBB", "Thompson Brothers Boat Manufacturing Company"},
    {"TCN", "Trade Commission of Norway"},
    {"TDL", "Tideland Signal"},
    {"THR", "Thrane and Thrane A/S"},
    {"TLS", "Telesystems"},
    {"TMT", "Tamtech, Limited"},
    {"TNL", "Trimble Navigation"},
    {"TRC", "Tracor, Inc."},
    {"TSI", "Techsonic Industries, Inc."},
    {"TTK", "Talon Technology Corporation"},
    {"TTS", "Transtector Systems"},
    {"TWC", "Transworld Communications, Inc."},
    {"TXI", "Texas Instruments, Inc."},
    {"UME", "Umec"},
    {"UNI", "Uniden Corporation of America"},
    {"UNP", "Unipas, Inc."},
    {"UNF", "Uniforce Electronics Company"},
    {"VAN", "Vanner, Inc."},
    {"VAR", "Varian Eimac Associates"},
    {"VCM", "Videocom"},
    {"VEX", "Vexillar"},
    {"VIS", "Vessel Information Systems, Inc."},
    {"VMR", "Vast Marine Electronics"},
    {"WAL", "Walport USA"},
    {"WBG", "Westberg Manufacturing, Inc."},
    {"WEC", "Westinghouse Electric Corporation"},
    {"WHA", "W-H Autopilots"},
    {"WMM", "Wait Manufacturing and Marine Sales Company"},
    {"WMR", "Wesmar Electronics"},
    {"WNG", "Winegard Company"},
    {"WSE", "Wilson Electronics Corporation"},
    {"WTC", "Watercom"},
    {"WST", "West Electronics Limited"},
    {"YAS", "Yaesu Electronics"},
};
// Ties the row count to kTableSize from the header, so adding or removing a row without changing
// that constant stops the build.
static_assert(sizeof(kManufacturers) / sizeof(kManufacturers[0]) == CNmeaManufacturerList::kTableSize);
}

// Adds one entry per row, then sorts once, so the list is ordered before any search runs. Find
// calls this only while the list is empty.
void CNmeaManufacturerList::Fill()
{
    for (const ManufacturerRow& row : kManufacturers)
        Add(std::make_unique<CNmeaManufacturer>(row.code, row.name));
    Sort();
}

// A bubble sort by code that repeats passes until one makes no swap. Each pass moves an entry that
// belongs earlier back by only one place, so an entry listed five places too late needs five
// passes plus a final pass with no swap. Entries with equal codes are never swapped with each
// other.
void CNmeaManufacturerList::Sort()
{
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 0; i + 1 < m_Entries.size(); ++i) {
            // CString's > orders codes as text, the same order that the < and == tests in Find
            // rely on, so the sorted list and the search agree.
            if (m_Entries[i]->m_Code > m_Entries[i + 1]->m_Code) {
                std::swap(m_Entries[i], m_Entries[i + 1]);
                swapped = true;
            }
        }
    }
}

// The list fills and sorts itself on first use, so no separate setup call is needed. A code not in
// the table returns an empty string.
CString CNmeaManufacturerList::Find(const CString& code)
{
    if (m_Entries.empty())
        Fill();
    // A binary search whose probe can stand still between two neighbours; the
    // budget ends it.
    const int n = (int)m_Entries.size();
    // low is the lowest index still possible and high is one past the highest; the first probe is
    // the middle entry.
    int low = 0, high = n, probe = n / 2;
    // The budget is half the count plus two, but at least 10. For 4 entries it is 10; for 300
    // entries it is 152, far more than the halvings a search needs.
    int budget = n / 2 >= 10 ? n / 2 + 2 : 10;
    while (probe >= 0 && probe < n) {
        const CString& probed = m_Entries[(size_t)probe]->m_Code;
        // A match returns the entry's name at once. Otherwise the probe becomes the new exclusive
        // upper end or the new inclusive lower end.
        if (code == probed)
            return m_Entries[(size_t)probe]->m_Name;
        if (code < probed)
            high = probe;
        else
            low = probe;
        // low meets high only when a code smaller than every entry drives high down to 0. With
        // entries A, B, C, D and code "0", probes 2, 1 and 0 each lower high until both ends are
        // 0.
        if (low == high)
            break;
        // A probe that stands still meets the same entry for the rest of the
        // budget: the code is not in the list, and the search ends now.
        const int next = (low + high) / 2;
        // With entries A, B, C, D and code "BB", probe 2 (C) sets high to 2 and probe 1 (B) sets
        // low to 1. Then (1+2)/2 is 1 again, so the search ends with no match. A code past the
        // last entry ends the same way at probe 3, after that entry has been compared.
        if (next == probe)
            break;
        probe = next;
        // Decremented once per new probe; the loop ends when it drops below zero, even if neither
        // test above has stopped it.
        if (--budget < 0)
            break;
    }
    return CString();
}

// Keeps the whole sentence text rather than reading fields one by one. There is no checksum test,
// the error text is never set, and the return is 1 for any sentence.
int CNmeaP::Parse(const CNmeaSentence& sentence)
{
    m_SentenceText = sentence.GetText();
    // Takes the three characters after the first character of field 0. A shorter field gives a
    // shorter code, which matches no three-letter entry and leaves the name empty.
    m_ManufacturerCode = sentence.FieldText(0).Mid(1, 3);
    // The first Find on this list fills and sorts it, so the first proprietary sentence parsed
    // costs more than later ones.
    m_ManufacturerName = m_Manufacturers.Find(m_ManufacturerCode);
    return 1;
}

int CNmeaP::Write(CNmeaSentence& sentence) const
{
    // Replaces the whole text with the stored one instead of starting from the base's "$" + talker
    // + mnemonic. The output is the parsed sentence as received, including any checksum and line
    // end it held.
    sentence.SetText(m_SentenceText);
    return 1;
}

void CNmeaP::CopyFrom(const CNmeaMessage& other)
{
    // Copies only the stored text from another CNmeaP. The manufacturer code and name keep their
    // old values until the next Parse, and an object of any other class leaves this one unchanged.
    if (const auto* o = dynamic_cast<const CNmeaP*>(&other))
        m_SentenceText = o->m_SentenceText;
}
