// Fuzz target: the shapefile import. The input holds a .shp, a .shx and a .dbf: two little-endian
// 32-bit lengths (of the .shp and the .shx), those files, and the rest as the .dbf. It is imported
// into a new layer file, which then opens as a layer of kinds the import makes; that layer is
// exported again and every shape written reads back.
#include "fuzz/FuzzTarget.h"

#include "dialogs/convert/ShapeConverter.h"
#include "dialogs/convert/ShapeLayerFiles.h"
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

long long Count(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), (std::streamsize)size);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    StartFuzzPlatform();
    const size_t shpSize = std::min<size_t>(Length(data), size - 8);
    const size_t shxSize = std::min<size_t>(Length(data + 4), size - 8 - shpSize);
    const std::string folder = FuzzScratchFolder();
    for (const char* name : {"/in.shp", "/in.shx", "/in.dbf", "/layer.klz", "/out.shp", "/out.shx", "/out.dbf"})
        std::filesystem::remove(folder + name);
    WriteFile(folder + "/in.shp", data + 8, shpSize);
    WriteFile(folder + "/in.shx", data + 8 + shpSize, shxSize);
    WriteFile(folder + "/in.dbf", data + 8 + shpSize + shxSize, size - 8 - shpSize - shxSize);

    const std::string layerPath = folder + "/layer.klz";
    if (ImportShapeFileToLayerFile(nullptr, (folder + "/in.shp").c_str(), layerPath.c_str(), FALSE)
        != ShapeImportResult::kWritten)
        return 0;
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(layerPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        FuzzCheck(Count(db, "select count(*) from _MapGeoData where mapeObjectType not in (5, 6, 7, 8, 9, 10)") == 0,
                  "the import makes only nodes, polygons and polylines");
        FuzzCheck(Count(db, "select count(*) from _MapGeoData") == Count(db, "select count(*) from _MapMetaData"),
                  "every object has its values row");
        sqlite3_close(db);
    }
    CMapModel map;
    if (!map.OpenLayer(layerPath.c_str(), nullptr))
        return 0;
    CShapeConverter converter(nullptr, FALSE);
    converter.SetLayer(map.GetLastLayer());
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
    }
    return 0;
}
