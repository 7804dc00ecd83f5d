// Reading GSA and GST sentences.
#include "gps/recording/GpsQualitySentences.h"

#include "gps/nmea/NmeaSentence.h"
#include "gps/recording/GpsEpoch.h"

CString GpsPlainNumber(std::string_view field)
{
    // Fields longer than 24 characters are rejected before the character test.
    if (field.empty() || field.size() > 24)
        return CString();
    CString text(field);
    return IsNmeaPlainNumber(text) ? text : CString();
}

CString GpsSignedNumber(std::string_view field)
{
    if (!field.empty() && (field[0] == '-' || field[0] == '+')) {
        const CString rest = GpsPlainNumber(field.substr(1));
        // The sign is kept only when the rest is a plain number, so "-12.5" stays as it is while
        // "-" alone and "-x" give empty.
        return rest.IsEmpty() ? rest : CString(field);
    }
    return GpsPlainNumber(field);
}

bool ReadGpsGsa(const CNmeaSentence& gsa, GpsGsaQuality& out)
{
    // Data field 2 is the fix mode, and "1" means no fix.
    if (gsa.DataFieldView(2) == "1")
        return false;
    out.pdop = GpsPlainNumber(gsa.DataFieldView(15));
    out.hdop = GpsPlainNumber(gsa.DataFieldView(16));
    out.vdop = GpsPlainNumber(gsa.DataFieldView(17));
    return true;
}

bool ReadGpsGst(const CNmeaSentence& sentence, GpsGstQuality& out)
{
    const std::string_view address = sentence.AddressField();
    // Only a two-letter talker followed by "GST" is accepted, and the text must start with '$' and
    // must not have a checksum state of 1.
    if (address.size() != 5 || address.substr(2) != "GST" || sentence.GetText().IsEmpty() ||
        sentence.GetText()[0] != '$' || sentence.ChecksumState() == 1)
        return false;
    out.clock = GpsClockKey(CString(sentence.DataFieldView(1)));
    // Without a clock key the errors cannot be tied to an epoch, so the sentence is not taken.
    if (out.clock.IsEmpty())
        return false;
    out.latitudeError = GpsPlainNumber(sentence.DataFieldView(6));
    out.longitudeError = GpsPlainNumber(sentence.DataFieldView(7));
    out.altitudeError = GpsPlainNumber(sentence.DataFieldView(8));
    return true;
}
