// The layer an export reads, found from the path of its layer file.
#pragma once

#include "platform/base/Afx.h"

#include <memory>

class CMapLayer;
class CMapModel;
class OGRSpatialReference;

class CExportSource {
public:
    CExportSource();
    ~CExportSource();
    CExportSource(const CExportSource&) = delete;
    CExportSource& operator=(const CExportSource&) = delete;

    // The layer file at `layerPath`. A file that `map` (may be null) has open
    // is read through the map's layer, which holds the file's write lock and
    // its unsaved edits, and the file is left alone; any other is opened for
    // the export alone. False, with `problem` saying why, when the file
    // cannot be opened or read as a layer.
    bool Open(CMapModel* map, const CString& layerPath, CString& problem);

    CMapLayer* Layer() const { return m_pLayer; }
    // The system the layer's coordinates are in: the map's, or the one the
    // file records; null when none is known.
    const OGRSpatialReference* System() const { return m_pSystem; }

private:
    CMapLayer* m_pLayer = nullptr;
    const OGRSpatialReference* m_pSystem = nullptr;
    std::unique_ptr<CMapLayer> m_pOpened;
    std::unique_ptr<OGRSpatialReference> m_pFileSystem;
};
