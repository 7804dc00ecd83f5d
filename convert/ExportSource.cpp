/*
 * Finds the layer an export reads: a layer of `map` whose database is the file at the path, with
 * the map's system, or else the file opened into a layer owned here, with the system built from
 * the projection code the file records.
 */
#include "convert/ExportSource.h"

#include "convert/NewLayerFile.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "model/layers/LayerFileCheck.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/projections/ProjectionCatalogue.h"

#include <ogr_spatialref.h>

CExportSource::CExportSource() = default;
CExportSource::~CExportSource() = default;

bool CExportSource::Open(CMapModel* map, const CString& layerPath, CString& problem)
{
    if (map) {
        // The loop stops at the first matching layer.
        for (int i = 0; i < map->GetLayerCount() && !m_pLayer; ++i) {
            CMapLayer* layer = map->GetLayerAt(i);
            if (IsDatabaseOfFile(layer->GetDatabase(), layerPath))
                m_pLayer = layer;
        }
        if (m_pLayer) {
            m_pSystem = map->GetSpatialReference();
            return true;
        }
    }
    try {
        m_pOpened = std::make_unique<CMapLayer>(FileTitleOf(layerPath));
        if (m_pOpened->OpenFile(layerPath, nullptr, problem) != CMapLayer::kOpened)
            return false;
        m_pLayer = m_pOpened.get();
        // The system the file records (-1: none) is the one its coordinates are in.
        const int code = (int)m_pLayer->GetDatabase()->QueryInt64("select ProjectionType from _MapProperty where ROWID=1");
        if (code != -1)
            m_pFileSystem.reset(CProjectionCatalogue::CreateSpatialReference(code));
        // Null when the file records no system.
        m_pSystem = m_pFileSystem.get();
    } catch (const CSQLiteException& e) {
        // Layer() then gives null, although m_pOpened still holds the opened layer.
        m_pLayer = nullptr;
        problem = "The layer could not be read:\n" + e.GetMessage();
        return false;
    }
    return true;
}
