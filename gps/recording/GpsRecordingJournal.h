// The journal of a GPS recording. The nodes of a recording live in their
// layer's open transaction until the map is saved, so a crash, a kill or a
// power cut of the program would lose them all; the journal keeps them. Every
// fix of a recording, placed or not, is written, as the reader receives it, to
// a file beside the layer's file (the file's path and ".recording.nmea"), and
// handed to the operating system at once. When the map is next opened, the
// journals it left are offered back (GpsRecovery.h); a journal goes once its
// map was saved or closed with no recording running into it.
//
// The journal is text, written line by line:
//   "# GPS recording, not yet saved into its map", "# layer: <file>",
//   "# map: <file>"      the header; a recording whose layer a save moved to
//                        another file repeats the last two, and the last counts
//   "@connection,3"      a connection of the receiver begins (the format's version)
//   "@settings,<required 0|1>,<worst fix>,<largest error>,<HDOP factor>,
//    <antenna height>,<averaging 0|1>"
//                        what the recording judges the fixes after it by
//                        (GpsQualityRequirement.h) and the antenna's height;
//                        written at the start of a connection and at each change
//   "$GPGGA,..."         a sentence of a fix (GGA, GLL, RMC, GSA or GST) as received
//   "@fix,<number>,<outcome>,<sentences>,<time>,<date>,<latitude>,<N|S>,
//    <longitude>,<E|W>,<satellites>,<altitude>,<geoid>,<quality>,<HDOP>,
//    <PDOP>,<VDOP>,<latitude error>,<longitude error>,<altitude error>,
//    <DGPS age>,<DGPS station>,<antenna height>,<averaged fixes>,<east SD>,
//    <north SD>,<up SD>,<refusal>"
//                        a fix complete: its number (the "Fix" of its node), N
//                        placed, R at the position before, X refused, H held
//                        back for its quality, A taken into an averaged node;
//                        how many sentences above it took; then its fields as
//                        the node keeps them (empty for none). An averaged
//                        node is a fix of its own, placed, of no sentences.
//   "@track,<first fix>,<object id>"   the connection's track was stored in the layer
//   "@trackwait,<first fix>"           the connection ended with its track waiting
//                        for an id from the layer's server (GpsFixesWaitingForIds.h)
//   "@tracksaved,<first fix>"          a save wrote that waiting track into the
//                        layer: what the layer holds of it since is the user's
//                        (a track deleted and saved is not made again)
// The sentences of a fix that the program ended before it was complete stand
// after the last "@fix" that took the sentences before them: they are read
// again as the recording read them, by the settings last written. Journals of
// format 2 have no settings and their fix records end after the geoid's
// separation with the refusal; journals written before the "@connection"
// lines existed hold one GGA sentence per placed fix; both are read as such.
// The journals of the process are listed in the profile (section "GPS
// Recordings", entry "Journals"), so that one of a layer that the map's saved
// workspace does not list yet is found too.
#pragma once

#include "gps/recording/GpsEpoch.h"

#include "platform/base/CString.h"

#include <fstream>
#include <functional>
#include <vector>

class CMapLayer;
class CMapModel;

// What a journal holds.
struct GpsJournal {
    CString layerFile, mapFile;
    // A journal of the first form: its fixes, all placed, without numbers.
    std::vector<CGpsEpochFix> unnumbered;
    struct Connection {
        std::vector<CGpsEpochFix> fixes;   // in order, numbered
        long long trackFirstFix = 0;       // of "@track": the stored track's first fix
        long long trackId = -1;            // and its object id
        long long waitingTrackFirstFix = 0;   // of "@trackwait": 0 for none
    };
    std::vector<Connection> connections;
    long long lastFix = 0;                 // the largest number of a fix
};

class CGpsRecordingJournal {
public:
    CGpsRecordingJournal() = default;
    ~CGpsRecordingJournal() { Close(); }
    CGpsRecordingJournal(const CGpsRecordingJournal&) = delete;
    CGpsRecordingJournal& operator=(const CGpsRecordingJournal&) = delete;

    // The journal of the layer file `layerFile`.
    static CString PathFor(const CString& layerFile);
    // The file of the layer: the one it was opened from or made as; a
    // database layer's, a name beside its map's workspace (its working file
    // while the map has none); empty for none.
    static CString LayerFileOf(const CMapLayer& layer);
    // The workspace file of the map; empty when it has none.
    static CString MapFileOf(const CMapModel& map);
    // A database layer's journal begun while its map had no workspace file
    // lies beside the layer's working file, which goes with the layer: it is
    // carried beside the map once the map has a file and no recording writes
    // it. Nothing for other layers.
    static void CarryBesideMap(const CMapLayer& layer);

    // Starts (or goes on with) the journal of the layer file `layerFile`, and
    // a connection in it; false when it cannot be written, and the recording
    // then goes on without one.
    bool OpenAt(const CString& layerFile, const CString& mapFile);
    // A sentence that joined a fix, as received.
    void WriteSentence(const CString& line);
    // A fix complete, its number set; it took the last `fix.parts` sentences not taken before.
    void WriteFix(const CGpsEpochFix& fix);
    void WriteTrack(long long firstFix, long long objectId);
    // The connection's track, beginning at fix `firstFix`, waits for its id.
    void WriteTrackWaiting(long long firstFix);
    // What the fixes after it are judged by, and the antenna's height.
    void WriteSettings(const GpsQualityRequirement& requirement, const CString& antennaHeight, bool averaging);
    // After a save of the layer, for the journal `journal` that stays (a
    // recording writes on into it, or fixes wait): the tracks it says waited
    // that the layer now holds (`held` of their first fix) are noted saved.
    // Appends to the file, whoever writes it.
    static void NoteTracksSaved(const CString& journal, const std::function<bool(long long)>& held);
    // A save wrote the layer to another file (Save As): the journal goes
    // along, beside the new file. Nothing when the file is the same.
    void Follow(const CString& layerFile, const CString& mapFile);
    void Close();
    bool IsOpen() const { return m_File.is_open(); }
    const CString& GetPath() const { return m_strPath; }

    // Reads a journal; false when it cannot be read or names no layer. Lines
    // that are none of the above, and records that do not hold what they
    // should, are passed over.
    static bool Read(const CString& journal, GpsJournal& out);

    // The journals listed in the profile, and the listing.
    static std::vector<CString> Listed();
    static void List(const CString& journal);
    // Removes the journal file and its listing.
    static void Remove(const CString& journal);
    // Journals this process writes or gave back to their map: they hold this
    // run's recordings, which are in their layers already and never offered back.
    static void Own(const CString& journal);
    static bool IsOwned(const CString& journal);
    // A journal whose map closed while fixes in it still had no node: the
    // next opening of the map offers them back, in this run too.
    static void Release(const CString& journal);
    // Whether a recording of this process writes the journal now: a save
    // leaves it, as the fixes to come go on into it.
    static bool IsWriting(const CString& journal);

private:
    void Line(const CString& text);
    // Reopens a journal that was removed while written (its header and a connection again).
    bool Reopen();

    std::ofstream m_File;
    CString m_strSettings;   // the last settings line, written again with every connection
    CString m_strPath;
    CString m_strLayerFile;
    CString m_strMapFile;
};
