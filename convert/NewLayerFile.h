// The new layer file an import writes: made whole under a temporary name
// beside its own, in one transaction, and only then put in place, so that a
// failure leaves no layer file behind and an older one as it was.
#pragma once

#include "model/layers/MapLayer.h"
#include "platform/base/Afx.h"

class CDoubleRect;
class CMapModel;
class CMapStyle;

// The title of the file at `path`, which names the layer it holds.
CString FileTitleOf(const CString& path);

class CNewLayerFile {
public:
    // `what` names the file converted in the messages ("shape file").
    CNewLayerFile(const CString& layerPath, const char* what);
    // A file not put in place is removed.
    ~CNewLayerFile();
    CNewLayerFile(const CNewLayerFile&) = delete;
    CNewLayerFile& operator=(const CNewLayerFile&) = delete;

    // False, told to the user with nothing touched, when `map` has the layer
    // file open (a layer of it or its workspace) or another map or program
    // holds it: replacing it would cut them off from their data.
    bool MayReplace(const CMapModel& map) const;
    // Opens the temporary file as the database of Layer(); false, told to the
    // user, when it cannot be created.
    bool Create();
    // The layer the import fills, named after the file.
    CMapLayer& Layer() { return m_Layer; }
    // Closes the temporary file and removes it.
    void Discard();
    // Closes the temporary file and puts it in place of any file at the layer
    // path; false, told to the user and the temporary file removed, when it
    // cannot be put there.
    bool PutInPlace();

private:
    CString m_strPath;
    CString m_strWhat;
    CMapLayer m_Layer;
    bool m_bOpen = false;
};

// Begins the one transaction a new layer file is written in and makes its
// three tables, the attribute table with the layer's columns so far (so that
// objects without attributes are stored too). Throws CSQLiteException.
void BeginLayerFileTables(CMapLayer& layer);

// The layer file's property row: the view, units and system of `map`, the
// version of the file, `style` as the layer's and `bounds` as the extent of
// its objects. The view is written with every digit it has. Throws
// CSQLiteException.
void WriteLayerPropertyRow(CMapLayer& layer, const CMapModel& map, const CMapStyle& style, const CDoubleRect& bounds);
