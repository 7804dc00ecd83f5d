// Reading GPS log files and drawing them into the map.
#include "gps/dialogs/GpsLog.h"

#include "gps/recording/GpsEpoch.h"
#include "gps/recording/GpsFixTransform.h"
#include "gps/recording/GpsLayerRecording.h"
#include "gps/nmea/NmeaLineCutter.h"
#include "gps/nmea/NmeaParser.h"

#include "core/DoubleRect.h"
#include "core/SQLiteException.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapNotify.h"
#include "model/polygons/MapPolyline.h"
#include "model/layers/MapWindowLink.h"
#include "platform/base/HugePages.h"
#include "platform/base/MessageBox.h"
#include "platform/wnd/CWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

namespace {
// Hands every sentence of the file that the parser accepts to `each(parser)`,
// and one of a type it does not read to `unread(sentence)`, which returns
// whether it read it itself. Lines that are no sentence or that neither reads
// are counted here. `firstBlock(done)` is told the share of the file the
// first block held, once it is read. False when the file cannot be opened or
// the progress cancelled.
template <class Each, class FirstBlock, class Unread = bool (*)(const CNmeaSentence&)>
bool ForEachSentence(const CString& path, GpsLogCounts& counts, const GpsLogProgress& progress, Each each,
                     FirstBlock firstBlock, Unread unread = [](const CNmeaSentence&) { return false; })
{
    std::ifstream in(path.GetString(), std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const double size = std::max<double>(1, (double)in.tellg());
    in.seekg(0);
    // One parser for the whole file, as the viewer and the import are meant to
    // use. It describes nothing, as no window shows a log's sentences one by
    // one, and reads only the sentences that state a position: the rest are
    // only counted.
    CNmeaParser parser;
    parser.SetDescribing(false);
    parser.SetPositionsOnly(true);
    CNmeaLineCutter cutter;
    // Each line is read where the cutter found it, and copied once, into the
    // storage the parser's sentence keeps from line to line.
    auto line = [&](std::string_view text) {
        ++counts.lines;
        if (text[0] != '$') {
            ++counts.notSentences;
            return;
        }
        parser.SetSentenceLine(text);
        if (parser.Parse()) {
            each(parser);
            return;
        }
        if (parser.ErrorText.Find("Checksum") >= 0)
            ++counts.badChecksums;
        else if (!unread(parser.m_Sentence))
            ++counts.unknownTypes;
    };
    std::vector<char> buffer(1 << 16);
    double read = 0;
    while (in) {
        in.read(buffer.data(), (std::streamsize)buffer.size());
        const std::streamsize n = in.gcount();
        if (n <= 0)
            break;
        cutter.FeedViews(buffer.data(), (size_t)n, line);
        if (read == 0)
            firstBlock((double)n / size);
        read += (double)n;
        if (progress && !progress(read / size)) {
            counts.tooLong = (long long)cutter.GetCutLines();
            return false;
        }
    }
    cutter.FinishViews(line);
    counts.tooLong = (long long)cutter.GetCutLines();
    return true;
}

// Sizes `out` for the whole file from what its first block, `done` of it, gave,
// with a tenth to spare: a long log is then read without moving (and touching
// twice) the memory of what it read, and only a log whose first block holds no
// fix grows as it is read.
// Tens of megabytes are then asked of the kernel at once: it may back them
// with huge pages, so that writing them costs one page fault for 2 MB rather
// than one for each 4 kB.
template <class T>
void ReserveFromFirstBlock(std::vector<T>& out, double done)
{
    if (done <= 0 || done >= 1 || out.empty())
        return;
    out.reserve((size_t)((double)out.size() / done * 1.1) + 16);
    AdviseHugePages(out.data() + out.size(), (out.capacity() - out.size()) * sizeof(T));
}
}

bool ReadGpsLogPositions(const CString& path, std::vector<GpsLogPosition>& positions, GpsLogCounts* counts,
                         const GpsLogProgress& progress)
{
    positions.clear();
    GpsLogCounts local;
    GpsLogCounts& c = counts ? *counts : local;
    CNmeaFix fix;
    return ForEachSentence(path, c, progress, [&](CNmeaParser& parser) {
        // The viewer shows the numbers: no text is copied.
        switch (NmeaFixOf(parser, fix, false)) {
        case NmeaFixKind::kFix:
            positions.push_back({fix.rawLatitude, fix.rawLongitude, fix.latitude, fix.longitude});
            break;
        case NmeaFixKind::kImpossible:
            ++c.impossible;
            break;
        case NmeaFixKind::kNone:
            break;
        }
    }, [&](double done) { ReserveFromFirstBlock(positions, done); });
}

namespace {
// The import's reading of one parsed sentence: the fix of a GGA, GLL or RMC,
// or nothing, counted.
bool TakeFix(CNmeaParser& parser, CNmeaFix& fix, GpsLogCounts& counts)
{
    if (!IsNmeaFixSentence(parser.ParsedMnemonic))
        return false;
    switch (NmeaFixOf(parser, fix)) {
    case NmeaFixKind::kFix:
        return true;
    case NmeaFixKind::kNone:
        ++counts.withoutPosition;
        return false;
    case NmeaFixKind::kImpossible:
        ++counts.impossible;
        return false;
    }
    return false;
}
}

bool ReadGpsLogFixes(const CString& path, std::vector<CNmeaFix>& fixes, GpsLogCounts* counts)
{
    fixes.clear();
    GpsLogCounts local;
    GpsLogCounts& c = counts ? *counts : local;
    return ForEachSentence(path, c, {}, [&](CNmeaParser& parser) {
        CNmeaFix fix;
        if (TakeFix(parser, fix, c))
            fixes.push_back(fix);
    }, [&](double done) { ReserveFromFirstBlock(fixes, done); });
}

GpsLogImportResult ImportGpsLog(CMapWindowLink& map, CMapLayer* layer, const CString& path,
                                const GpsLogImportOptions& options)
{
    GpsLogImportResult result;
    CMapModel* model = map.GetMapModel();
    const CGpsFixTransform transform(*model);
    {
        std::ifstream probe(path.GetString(), std::ios::binary);
        if (!probe)
            return result;
    }
    result.fileRead = true;

    const CString error = PrepareGpsLayerFields(layer);
    if (!error.IsEmpty())
        AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
    map.NotifyParent(MAPA_LAYER_BUILT, layer, 0);

    // The fixes are made and judged as a live recording makes and judges
    // them, and numbered on from the layer's recordings.
    CGpsEpochAssembler assembler;
    CGpsRecordingRule rule;
    long long number = LastRecordedFix(*layer);
    long long firstFix = 0;
    CMapPolyline track;
    double zoom = CGpsFixTransform::kFirstZoomDegrees;   // map units per pixel of the first view
    CDoubleRect extent;
    std::vector<CMapObject*> drawn;   // taken back when the import is cancelled
    GpsLogCounts& counts = result.counts;
    std::vector<CGpsEpochFix> done;
    const auto record = [&] {
        for (CGpsEpochFix& fix : done) {
            fix.fix.sequence = ++number;
            switch (rule.Judge(fix)) {
            case GpsFixOutcome::kRefused:
                ++counts.refused;
                continue;
            case GpsFixOutcome::kRepeated:
                ++counts.repeated;
                continue;
            case GpsFixOutcome::kHeldBack:   // an import requires no quality and averages nothing
            case GpsFixOutcome::kAveraged:
                continue;
            case GpsFixOutcome::kNode:
                break;
            }
            CDoublePoint at;
            if (!transform.ToMap(fix.fix.longitude, fix.fix.latitude, at)) {
                ++counts.impossible;   // outside what the map's system can hold
                continue;
            }
            if (track.GetPointCount() == 0) {
                zoom = transform.FirstZoomAt(fix.fix.longitude, fix.fix.latitude);
                extent = CDoubleRect(at.x, at.y, at.x, at.y);
                firstFix = fix.fix.sequence;
            }
            CString failed;
            if (CMapObject* node = PlaceGpsNode(map, layer, at.x, at.y, fix.fix, failed)) {
                drawn.push_back(node);
                ++result.nodes;
            }
            track.AddDoublePoint(at.x, at.y);
            extent.left = std::min(extent.left, at.x);
            extent.right = std::max(extent.right, at.x);
            extent.bottom = std::min(extent.bottom, at.y);
            extent.top = std::max(extent.top, at.y);
        }
        done.clear();
    };
    result.cancelled = !ForEachSentence(path, counts, options.progress, [&](CNmeaParser& parser) {
        if (parser.ParsedMnemonic == "GSA") {
            assembler.Take(parser, CString(), done);
            record();
        } else if (IsNmeaFixSentence(parser.ParsedMnemonic) || parser.ParsedMnemonic == "ZDA") {
            switch (assembler.Take(parser, CString(), done)) {
            case NmeaFixKind::kNone:
                if (parser.ParsedMnemonic != "ZDA")
                    ++counts.withoutPosition;
                break;
            case NmeaFixKind::kImpossible:
                ++counts.impossible;
                break;
            case NmeaFixKind::kFix:
                break;
            }
            record();
        }
    }, [](double) {}, [&](const CNmeaSentence& sentence) {
        // The errors of a GST, which the parser does not read, for the fix of its time.
        const bool gst = assembler.TakeUnparsed(sentence, CString(), done);
        record();
        return gst;
    });
    if (!result.cancelled) {
        assembler.Flush(done);
        record();
    }
    ReleaseCapture();

    if (result.cancelled) {
        // Cancel leaves the layer as it was: the nodes drawn so far go again.
        map.ClearSelection(FALSE);
        try {
            layer->TakeBackPointObjects(drawn);
            result.nodes = 0;
        } catch (const CSQLiteException& e) {
            AfxMessageBox(e.GetMessage(), MB_OK | MB_ICONEXCLAMATION);
        }
        map.NotifyParent(MAPA_SELECTION_CHANGED, nullptr, 0);
        map.InvalidateMap(nullptr, TRUE);
        return result;
    }
    if (track.GetPointCount() > 0) {
        const CString failed = StoreGpsTrack(map, *layer, track, firstFix);
        if (!failed.IsEmpty())
            AfxMessageBox(failed, MB_OK | MB_ICONEXCLAMATION);
        else if (track.GetLayer() == layer)   // a layer of points alone takes none
            result.trackPoints = track.GetPointCount();
        // Show what was drawn: the track's extent fills the window's height.
        CRect client;
        map.GetLinkWindow()->GetClientRect(&client);
        const double span = std::max(extent.right - extent.left, extent.top - extent.bottom);
        if (client.Height() > 0) {
            model->SetZoom(span > 0 ? span / client.Height() : zoom);
            map.SetViewOrigin(extent.left, extent.bottom);
        }
        layer->RecalcBounds();
    }
    map.InvalidateMap(nullptr, TRUE);
    return result;
}

CString DescribeGpsLogImport(const GpsLogImportResult& result)
{
    const GpsLogCounts& c = result.counts;
    if (result.cancelled && result.nodes == 0)
        return "The import of the GPS log was cancelled: nothing was drawn into the layer.";
    CString text;
    text.Format("%d positions were drawn into the layer as nodes and a track.", result.nodes);
    if (result.cancelled)
        text += "\r\nThe import was cancelled: the rest of the file was not read.";
    const std::pair<long long, const char*> skipped[] = {
        {c.badChecksums, "with a wrong or missing checksum"},
        {c.impossible, "with a position or time that cannot be (out of range or not a number)"},
        {c.withoutPosition, "of the receiver without a position"},
        {c.notSentences, "that are no NMEA sentence"},
        {c.unknownTypes, "of a sentence type the program does not read"},
        {c.tooLong, "longer than 1024 characters"},
        {c.refused, "whose sentences say the receiver had no valid fix (a status V, a fix quality 0 or a mode N)"},
        {c.repeated, "at the position of the one before"},
    };
    CString reasons;
    for (const auto& [count, why] : skipped)
        if (count > 0)
            reasons.AppendFormat("\r\n%lld lines %s", count, why);
    if (!reasons.IsEmpty())
        text += "\r\n\r\nSkipped:" + reasons;
    return text;
}
