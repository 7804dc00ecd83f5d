// The sentence container's registry, its dispatch by mnemonic, and the talker table.
#include "gps/nmea/NmeaParser.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
struct TalkerRow {
    const char* id;
    const char* name;
};

// Searched from the top by TalkerName, so when an id matches, the first row holding it supplies
// the name.
const TalkerRow kTalkers[] = {
    {"AG", "Autopilot - General"},
    {"AP", "Autopilot - Magnetic"},
    {"CC", "Computer - Programmed Calculator (outdated)"},
    {"CD", "Communications - Digital Selective Calling (DSC)"},
    {"CM", "Computer - Memory Data (outdated)"},
    {"CS", "Communications - Satellite"},
    {"CT", "Communications - Radio-Telephone (MF/HF)"},
    {"CV", "Communications - Radio-Telephone (VHF)"},
    {"CX", "Communications - Scanning Receiver"},
    {"DE", "DECCA Navigation"},
    {"DF", "Direction Finder"},
    {"EC", "Electronic Chart Display & Information System (ECDIS)"},
    {"EP", "Emergency Position Indicating Beacon (EPIRB)"},
    {"ER", "Engine Room Monitoring Systems"},
    {"GP", "Global Positioning System (GPS)"},
    {"HC", "Heading - Magnetic Compass"},
    {"HE", "Heading - North Seeking Gyro"},
    {"HN", "Heading - Non North Seeking Gyro"},
    {"II", "Integrated Instrumentation"},
    {"IN", "Integrated Navigation"},
    {"LA", "Loran A"},
    {"LC", "Loran C"},
    {"MP", "Microwave Positioning System (outdated)"},
    {"OM", "OMEGA Navigation System"},
    {"OS", "Distress Alarm System (outdated)"},
    {"RA", "RADAR and/or ARPA"},
    {"SD", "Sounder, Depth"},
    {"SN", "Electronic Positioning System, other/general"},
    {"SS", "Sounder, Scanning"},
    {"TI", "Turn Rate Indicator"},
    {"TR", "TRANSIT Navigation System"},
    {"VD", "Velocity Sensor, Doppler, other/general"},
    {"VM", "Velocity Sensor, Speed Log, Water, Magnetic"},
    {"VW", "Velocity Sensor, Speed Log, Water, Mechanical"},
    {"WI", "Weather Instruments"},
    {"YC", "Transducer - Temperature (outdated)"},
    {"YD", "Transducer - Displacement, Angular or Linear (outdated)"},
    {"YF", "Transducer - Frequency (outdated)"},
    {"YL", "Transducer - Level (outdated)"},
    {"YP", "Transducer - Pressure (outdated)"},
    {"YR", "Transducer - Flow Rate (outdated)"},
    {"YT", "Transducer - Tachometer (outdated)"},
    {"YV", "Transducer - Volume (outdated)"},
    {"YX", "Transducer"},
    {"ZA", "Timekeeper - Atomic Clock"},
    {"ZC", "Timekeeper - Chronometer"},
    {"ZQ", "Timekeeper - Quartz"},
    {"ZV", "Timekeeper - Radio Update, WWV or WWVH"},
};
}

// Reads only the characters at positions 1 and 2, so "$GPGGA,..." gives "GP". A text of two
// characters or fewer, or one not starting with "$", gives an empty id, which TalkerName reports
// as "Unknown - ".
CString TalkerId(const CString& text)
{
    if (text.GetLength() > 2 && text[0] == '$')
        return text.Mid(1, 2);
    return CString();
}

// A linear scan that compares the whole id, so "gp" or "GPS" matches no row. An id not listed,
// such as "XY", yields "Unknown - XY".
CString TalkerName(const CString& id)
{
    for (const TalkerRow& row : kTalkers)
        if (id == row.id)
            return row.name;
    return "Unknown - " + id;
}

DWORD HexValue(const CString& text)
{
    return NmeaHexValue(text);
}

CNmeaParser::CNmeaParser()
{
    // Lists every member object once. The static_assert below ties this list to kClassCount, so a
    // member added to the class but not listed here, or the reverse, stops the build.
    CNmeaMessage* all[] = {&AAM, &ALM, &APB, &ASD, &BEC, &BOD, &BWC, &BWR, &BWW, &DBT, &DCN, &DPT, &FSI, &GDA,
                           &GDF, &GDP, &GGA, &GLA, &GLC, &GLF, &GLL, &GLP, &GOA, &GOF, &GOP, &GSA, &GSV, &GTD,
                           &GXA, &GXF, &GXP, &HCC, &HDG, &HDM, &HDT, &HSC, &IMA, &LCD, &MHU, &MTA, &MTW, &MWV,
                           &OLN, &OSD, &P,   &RMA, &RMB, &RMC, &ROT, &RPM, &RSA, &RSD, &RTE, &SFI, &STN, &TEP,
                           &TRF, &TTM, &VBW, &VDR, &VHW, &VLW, &VPW, &VTG, &VWE, &WCV, &WDC, &WDR, &WNC, &WPL,
                           &XDR, &XTE, &XTR, &ZDA, &ZFI, &ZFO, &ZLZ, &ZPI, &ZTA, &ZTE, &ZTG, &ZTI, &ZWP, &ZZU};
    static_assert(sizeof(all) / sizeof(all[0]) == kClassCount);
    m_Registry.reserve(kRegisteredCount);
    // GOA, GOF and GOP are left out here, so FindCode never returns them and AttachParser is never
    // called on them.
    for (CNmeaMessage* m : all)
        if (m != &GOA && m != &GOF && m != &GOP)
            m_Registry.push_back(m);
    // A bubble sort by mnemonic text that swaps only when strictly greater, so objects with equal
    // mnemonics keep their listed order. It must finish before m_Keys is filled, because
    // FindCode's lower_bound needs m_Keys ascending.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (size_t i = 0; i + 1 < m_Registry.size(); ++i) {
            if (m_Registry[i]->GetMnemonic() > m_Registry[i + 1]->GetMnemonic()) {
                std::swap(m_Registry[i], m_Registry[i + 1]);
                swapped = true;
            }
        }
    }
    // Keys are filled in sorted order, index for index with m_Registry, so a position found in
    // m_Keys is the registry index of the same object.
    for (size_t i = 0; i < m_Registry.size(); ++i) {
        m_Registry[i]->AttachParser(this);
        m_Keys[i] = CodeKey(m_Registry[i]->GetMnemonic().str());
    }
}

int CNmeaParser::IsGood()
{
    const CString& t = m_Sentence.GetText();
    const int n = t.GetLength();
    // The shortest text that passes is "$\r\n", three characters. A line set without CR LF, such
    // as "$GPGGA,...", fails the test.
    return n >= 3 && t[0] == '$' && t[n - 2] == '\r' && t[n - 1] == '\n' ? 1 : 0;
}

// Packs up to three bytes from the high end and pads with zero bytes. For example, "P" becomes
// 0x500000 and "PA" becomes 0x504100, so a shorter text sorts before its extensions, as in text
// order. An empty text, one over three characters or one holding a NUL byte yields 0.
uint32_t CNmeaParser::CodeKey(std::string_view mnemonic)
{
    if (mnemonic.empty() || mnemonic.size() > 3)
        return 0;
    uint32_t key = 0;
    for (size_t i = 0; i < 3; ++i) {
        const unsigned char c = i < mnemonic.size() ? (unsigned char)mnemonic[i] : 0;
        if (i < mnemonic.size() && c == 0)
            return 0;
        key = key << 8 | c;
    }
    return key;
}

namespace {
// The registry's index + 1 of every mnemonic of three capital letters, 0 for
// none: such a mnemonic is found by one look-up rather than a search. Every
// parser sorts the same classes alike, so one table serves them all.
constexpr size_t kLetterCodes = 26 * 26 * 26;
// Reads three capital letters as a base-26 number, so "AAA" is 0 and "GGA" is (6*26+6)*26+0 =
// 4212. Any other length or character returns kLetterCodes, which callers test as out of range.
size_t LetterCode(std::string_view mnemonic)
{
    if (mnemonic.size() != 3)
        return kLetterCodes;
    size_t code = 0;
    for (char c : mnemonic) {
        if (c < 'A' || c > 'Z')
            return kLetterCodes;
        code = code * 26 + (size_t)(c - 'A');
    }
    return code;
}
}

CNmeaMessage* CNmeaParser::FindCode(std::string_view mnemonic)
{
    // Built once, on the first FindCode of any parser, from that parser's registry. Each byte
    // holds the registry index plus one, so a 0 byte means no class has that code.
    static const std::vector<unsigned char> table = [this] {
        std::vector<unsigned char> t(kLetterCodes, 0);
        for (size_t i = 0; i < m_Registry.size(); ++i) {
            const size_t code = LetterCode(m_Registry[i]->GetMnemonic().str());
            if (code < kLetterCodes)
                t[code] = (unsigned char)(i + 1);
        }
        return t;
    }();
    static_assert(kRegisteredCount < 255, "registry indexes fit the table's bytes");
    // Three capital letters take the table path. Anything else, including the one-letter "P" of
    // proprietary sentences, falls through to the binary search over m_Keys.
    const size_t code = LetterCode(mnemonic);
    if (code < kLetterCodes) {
        const unsigned char at = table[code];
        return at ? m_Registry[at - 1u] : nullptr;
    }
    const uint32_t key = CodeKey(mnemonic);
    const auto at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key);
    if (key == 0 || at == m_Keys.end() || *at != key)
        return nullptr;
    return m_Registry[(size_t)(at - m_Keys.begin())];
}

namespace {
// Assigns only a text that differs: many lines of a log repeat the last one's
// codes, and comparing a few characters costs less than a copy.
void Keep(CString& to, std::string_view text)
{
    // Compares lengths first and then character by character, stopping at the first difference.
    // Only a text that differs reaches NmeaAssign.
    const std::string& held = to.str();
    bool same = held.size() == text.size();
    for (size_t i = 0; same && i < text.size(); ++i)
        same = held[i] == text[i];
    if (!same)
        NmeaAssign(to, text);
}
}

int CNmeaParser::Parse()
{
    if (!IsGood())
        return 0;
    // The address is reduced to its mnemonic. One starting with "P" becomes just "P"; otherwise
    // the last three characters are kept, so "GPGGA" gives "GGA" and a bare "GGA" stays as it is.
    const std::string_view address = m_Sentence.AddressField();
    std::string_view mnemonic;
    if (!address.empty() && address[0] == 'P')
        mnemonic = address.substr(0, 1);
    else
        mnemonic = address.size() > 3 ? address.substr(address.size() - 3) : address;
    // Stored before the look-up, so ReceivedMnemonic names the sentence even when no class is
    // found for it.
    Keep(ReceivedMnemonic, mnemonic);
    CNmeaMessage* m = FindCode(mnemonic);
    if (!m) {
        ErrorText = ReceivedMnemonic + " is an unknown type of sentence";
        return 0;
    }
    // In positions-only mode, a class that carries no position has only its checksum tested
    // through Accepts, and its members are untouched. A class that carries one reads just the fix
    // fields through ParseFix.
    const bool read = !m_bPositionsOnly || m->CarriesPosition();
    const int parsed = !read ? m->Accepts(m_Sentence) : m_bPositionsOnly ? m->ParseFix(m_Sentence) : m->Parse(m_Sentence);
    // On failure, ErrorText takes the class's text, while ParsedMnemonic, TalkerId and
    // LastPosition keep what the last successful parse set.
    if (parsed != 1) {
        ErrorText = m->GetErrorText();
        return 0;
    }
    Keep(ErrorText, "No Error");
    Keep(ParsedMnemonic, m->GetMnemonic().str());
    // The text is good: "$" and at least CR LF.
    Keep(TalkerId, std::string_view(m_Sentence.GetText().GetString() + 1, 2));
    if (m_bDescribing && read) {
        // The :: prefix reaches the free function, which the member of the same name hides inside
        // this method.
        TalkerName = ::TalkerName(TalkerId);
        DescribedText = m->Describe();
    }
    // A sentence that was only checked clears LastPosition rather than leaving the previous one in
    // place.
    if (read)
        LastPosition = m->Position();
    else
        LastPosition.Clear();
    return 1;
}
