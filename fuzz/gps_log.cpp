// Fuzz target: the GPS log import, the log viewer's reading and a recording's journal. The input is
// written as a log file, read for the viewer and for the import, and drawn into a map of one layer, the
// way a user imports one: every position kept lies on the earth, the viewer shows exactly the positions
// that a full parse of every line (the receiver's way: lines cut as text, every field read) gives, and
// the import makes no more nodes than the log has fixes. The same file read as a journal gives fixes on
// the earth, each with its number.
#include "fuzz/FuzzTarget.h"

#include "gps/dialogs/GpsLog.h"
#include "gps/nmea/NmeaLineCutter.h"
#include "gps/nmea/NmeaParser.h"
#include "gps/recording/GpsRecordingJournal.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "platform/testing/FuzzPlatform.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzPlatform();
    const std::string folder = FuzzScratchFolder();
    const std::string log = folder + "/fuzzed.nmea";
    std::ofstream(log, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), (std::streamsize)size);

    std::vector<GpsLogPosition> positions;
    ReadGpsLogPositions(log.c_str(), positions);
    for (const GpsLogPosition& p : positions)
        FuzzCheck(std::fabs(p.latitude) <= 90 && std::fabs(p.longitude) <= 180, "a shown position lies on the earth");
    std::vector<GpsLogPosition> full;
    {
        CNmeaParser parser;
        CNmeaLineCutter cutter;
        const auto line = [&](CString& text) {
            CNmeaFix fix;
            parser.SetSentence(text + "\r\n");
            if (text[0] == '$' && parser.Parse() && NmeaFixOf(parser, fix) == NmeaFixKind::kFix)
                full.push_back({fix.rawLatitude, fix.rawLongitude, fix.latitude, fix.longitude});
        };
        cutter.Feed(reinterpret_cast<const char*>(data), size, line);
        cutter.Finish(line);
    }
    FuzzCheck(full.size() == positions.size(), "the viewer shows as many positions as a full parse gives");
    for (size_t i = 0; i < full.size() && i < positions.size(); ++i)
        FuzzCheck(std::memcmp(&full[i], &positions[i], sizeof full[i]) == 0, "the viewer shows a full parse's positions");
    std::vector<CNmeaFix> fixes;
    ReadGpsLogFixes(log.c_str(), fixes);

    GpsJournal journal;
    CGpsRecordingJournal::Read(log.c_str(), journal);
    for (const GpsJournal::Connection& connection : journal.connections) {
        for (const CGpsEpochFix& f : connection.fixes) {
            FuzzCheck(f.fix.sequence > 0 && f.fix.sequence <= journal.lastFix, "a journal's fix has its number");
            FuzzCheck(std::fabs(f.fix.latitude) <= 90 && std::fabs(f.fix.longitude) <= 180,
                      "a journal's fix lies on the earth");
        }
    }

    const std::string workspace = folder + "/map.kwz";
    std::filesystem::remove(workspace);
    std::filesystem::remove(folder + "/Track.klz");
    {
        CMUIMap writer;
        writer.GetMapModel()->AddLayer(new CMapLayer("Track"));
        FuzzCheck(writer.SaveWorkspace(workspace.c_str()), "the workspace is written");
    }
    CWnd host;
    host.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr);
    {
        CMUIMap map;
        map.Create(CRect(0, 0, 400, 300), &host, 200, WS_CHILD | WS_VISIBLE);
        map.LoadWorkspace(workspace.c_str());
        CMapLayer* layer = map.GetMapModel()->GetLayerAt(0);
        const GpsLogImportResult result = ImportGpsLog(map, layer, log.c_str());
        FuzzCheck(result.nodes <= (int)fixes.size(), "no more nodes than fixes");
        map.DestroyWindow();
    }
    host.DestroyWindow();
    return 0;
}
