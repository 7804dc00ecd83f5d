// Fuzz target: the shapefile import. The input holds a .shp, a .shx, a .dbf and a .prj: three
// little-endian 32-bit lengths (of the .shp, the .shx and the .dbf), those files, and the rest as
// the .prj (none when empty). It is imported into a new layer file for a map in UTM zone 33 north,
// which transforms it by the .prj; an import that fails leaves no layer file. The layer file then
// opens as a layer of kinds the import makes; that layer is exported again and every shape written
// reads back.
#include "fuzz/FuzzImport.h"
#include "fuzz/FuzzTarget.h"

#include "convert/ShapeConverter.h"
#include "convert/ShapeLayerFiles.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "platform/testing/FuzzPlatform.h"

#include <shapefil.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {
uint32_t Length(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), (std::streamsize)size);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12)
        return 0;
    StartFuzzPlatform();
    size_t rest = size - 12;
    const size_t shpSize = std::min<size_t>(Length(data), rest);
    rest -= shpSize;
    const size_t shxSize = std::min<size_t>(Length(data + 4), rest);
    rest -= shxSize;
    const size_t dbfSize = std::min<size_t>(Length(data + 8), rest);
    rest -= dbfSize;
    const std::string folder = FuzzScratchFolder();
    for (const char* name : {"/in.shp", "/in.shx", "/in.dbf", "/in.prj", "/layer.klz", "/layer.klz.part", "/out.shp",
                             "/out.shx", "/out.dbf", "/out.prj", "/out.cpg"})
        std::filesystem::remove(folder + name);
    const uint8_t* at = data + 12;
    WriteFile(folder + "/in.shp", at, shpSize);
    WriteFile(folder + "/in.shx", at + shpSize, shxSize);
    WriteFile(folder + "/in.dbf", at + shpSize + shxSize, dbfSize);
    if (rest > 0)
        WriteFile(folder + "/in.prj", at + shpSize + shxSize + dbfSize, rest);

    const std::string layerPath = folder + "/layer.klz";
    const ShapeImportResult result =
        ImportShapeFileToLayerFile(nullptr, (folder + "/in.shp").c_str(), layerPath.c_str(), FALSE, &FuzzUtmMap());
    FuzzCheck(!std::filesystem::exists(layerPath + ".part"), "no temporary layer file stays behind");
    if (result != ShapeImportResult::kWritten) {
        FuzzCheck(!std::filesystem::exists(layerPath), "an import that failed leaves no layer file");
        return 0;
    }
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(layerPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        FuzzCheck(FuzzCount(db, "select count(*) from _MapGeoData where mapeObjectType not in (5, 6, 7, 8, 9, 10, 11)") == 0,
                  "the import makes only nodes, polygons and polylines");
        FuzzCheck(FuzzCount(db, "select count(*) from _MapGeoData") == FuzzCount(db, "select count(*) from _MapMetaData"),
                  "every object has its values row");
        FuzzCheck(FuzzCount(db, "select count(*) from _MapProperty") == 1, "the layer file has its property row");
        sqlite3_close(db);
    }
    CMapModel map;
    FuzzCheck(map.OpenLayer(layerPath.c_str(), nullptr), "the layer file opens as a layer");
    CShapeConverter converter(nullptr, FALSE);
    converter.SetLayer(map.GetLastLayer());
    converter.SetSystem(map.GetSpatialReference());
    const int written = converter.Export((folder + "/out.shp").c_str());
    if (written > 0) {
        SHPHandle shp = SHPOpen((folder + "/out.shp").c_str(), "rb");
        FuzzCheck(shp != nullptr, "the export opens");
        int count = 0;
        int type = 0;
        SHPGetInfo(shp, &count, &type, nullptr, nullptr);
        FuzzCheck(count == written, "every shape written is in the file");
        for (int i = 0; i < count; ++i) {
            SHPObject* shape = SHPReadObject(shp, i);
            FuzzCheck(shape && shape->nSHPType == type, "every shape reads back with the file's type");
            SHPDestroyObject(shape);
        }
        SHPClose(shp);
        DBFHandle dbf = DBFOpen((folder + "/out.dbf").c_str(), "rb");
        FuzzCheck(dbf && DBFGetRecordCount(dbf) == written, "every shape has its record");
        DBFClose(dbf);
    }
    return 0;
}
