// Fuzz target: the GPX import. The input is the GPX file, imported with its
// track points as nodes into a new layer file for a map in UTM zone 33
// north; an import that fails leaves no layer file. The layer file then
// opens as a layer of the kinds the import makes, and exports again; the
// export imports as the same objects. The import without nodes finds the
// same waypoints, routes and segments.
#include "fuzz/FuzzImport.h"
#include "fuzz/FuzzTarget.h"

#include "convert/GpxFiles.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "platform/testing/FuzzPlatform.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzPlatform();
    const std::string folder = FuzzScratchFolder();
    for (const char* name :
         {"/in.gpx", "/layer.klz", "/layer.klz.part", "/lines.klz", "/lines.klz.part", "/out.gpx", "/out.gpx.part",
          "/back.klz", "/back.klz.part"})
        std::filesystem::remove(folder + name);
    std::ofstream(folder + "/in.gpx", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), (std::streamsize)size);

    const std::string layerPath = folder + "/layer.klz";
    GpxImportCounts counts;
    const GpxImportResult result =
        ImportGpxFileToLayerFile(nullptr, (folder + "/in.gpx").c_str(), layerPath.c_str(), true, &FuzzUtmMap(), &counts);
    FuzzCheck(!std::filesystem::exists(layerPath + ".part"), "no temporary layer file stays behind");
    GpxImportCounts lines;
    if (ImportGpxFileToLayerFile(nullptr, (folder + "/in.gpx").c_str(), (folder + "/lines.klz").c_str(), false,
                                 &FuzzUtmMap(), &lines) == GpxImportResult::kWritten &&
        result == GpxImportResult::kWritten) {
        FuzzCheck(lines.waypoints == counts.waypoints && lines.routes == counts.routes &&
                      lines.segments == counts.segments && lines.trackPoints == counts.trackPoints &&
                      lines.refused == counts.refused && lines.leftOut == counts.leftOut,
                  "the import without nodes finds the same objects of the file");
    }
    FuzzCheck(!std::filesystem::exists(folder + "/lines.klz.part"), "no temporary layer file stays behind");
    if (result != GpxImportResult::kWritten) {
        FuzzCheck(!std::filesystem::exists(layerPath), "an import that failed leaves no layer file");
        return 0;
    }
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(layerPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        FuzzCheck(FuzzCount(db, "select count(*) from _MapGeoData where mapeObjectType not in (5, 7, 9)") == 0,
                  "the import makes only nodes, polylines and polypolylines");
        FuzzCheck(FuzzCount(db, "select count(*) from _MapGeoData") == counts.objects, "every object counted is stored");
        FuzzCheck(FuzzCount(db, "select count(*) from _MapGeoData") == FuzzCount(db, "select count(*) from _MapMetaData"),
                  "every object has its values row");
        FuzzCheck(FuzzCount(db, "select count(*) from _MapProperty") == 1, "the layer file has its property row");
        sqlite3_close(db);
    }
    CMapModel map;
    FuzzCheck(map.OpenLayer(layerPath.c_str(), nullptr), "the layer file opens as a layer");
    map.GetLastLayer()->CloseDatabase();
    GpxExportCounts exported;
    const GpxExportResult written =
        ExportLayerFileToGpxFile(nullptr, layerPath.c_str(), (folder + "/out.gpx").c_str(), &exported);
    FuzzCheck(!std::filesystem::exists(folder + "/out.gpx.part"), "no temporary GPX file stays behind");
    FuzzCheck((written == GpxExportResult::kWritten) == std::filesystem::exists(folder + "/out.gpx"),
              "a GPX file is there exactly when the export says it was written");
    // What the export wrote is what the layer holds: read again, the same
    // objects, the routes' and tracks' points merged back into their lines.
    if (written == GpxExportResult::kWritten && exported.unplaceable == 0) {
        GpxImportCounts back;
        const GpxImportResult again = ImportGpxFileToLayerFile(nullptr, (folder + "/out.gpx").c_str(),
                                                               (folder + "/back.klz").c_str(), true, &FuzzUtmMap(),
                                                               &back);
        FuzzCheck(again == GpxImportResult::kWritten && back.objects == counts.objects && back.leftOut == 0,
                  "the export imports again as the same objects");
    }
    return 0;
}
