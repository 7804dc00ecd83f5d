// The dialogs that the map document and the map window open are built beside
// this folder (dialogs/, gps/), which it may not include. Each is reached
// through a hook here that the application fills at start-up; a command whose
// hook is empty stays disabled. Each hook runs its dialog modally and returns
// the dialog's result (IDOK, IDCANCEL, ...); the command does the rest.
#pragma once

#include "platform/base/Afx.h"

#include <functional>
#include <memory>
#include <vector>

class CMapImage;
class CMapLabel;
class CMapLayer;
class CMapObject;
class CMapStyle;
class CMapText;
class CMUIDoc;
class CMUIMap;
class CMapModel;
class CServerWait;
class CWnd;

struct CMapDialogHooks {
    // The layer-name dialog: `name` holds the start name (empty: a new layer)
    // and, after IDOK, the name the user entered; IDYES instead of IDOK for a
    // new layer the user chose to keep in a database table.
    std::function<INT_PTR(CString& name, CWnd* parent)> renameLayer;
    // A new layer `name` kept in a new table of a database the user chooses,
    // opened on top of `model`; null when not made (the user told why).
    std::function<CMapLayer*(CMapModel& model, const CString& name, CWnd* parent)> newTableLayer;
    // Layer Control over the map window's map.
    std::function<INT_PTR(CMUIMap& map, CWnd* parent)> layerControl;
    // Layer data structure, showing `layer` first (null: the first layer).
    std::function<INT_PTR(CMUIMap& map, CMapLayer* layer, CWnd* parent)> layerStructure;
    // Map Property of the document's map.
    std::function<INT_PTR(CMUIDoc& doc)> mapProperty;

    // Text Properties of one text object; after IDOK `modified` tells whether
    // the dialog changed it.
    std::function<INT_PTR(CMapText& text, BOOL& modified, CWnd* parent)> textProperties;
    // The property sheet of `object`, started from `style` (the style the
    // object is drawn with); after IDOK `style` holds the sheet's style and
    // `dataChanged` whether attribute values were written to the object.
    std::function<INT_PTR(CMapObject& object, CMapStyle& style, BOOL& dataChanged, CWnd* parent)> objectProperties;
    // Label Properties of the selected labels, which OK writes and saves.
    std::function<INT_PTR(const std::vector<CMapLabel*>& labels, CWnd* parent)> labelProperties;
    // Image Registration of one image object: control points, transparency,
    // brightness and contrast; IDCANCEL leaves the object as it was.
    std::function<INT_PTR(CMapImage& image, CWnd* parent)> imageRegistration;
    // Add Database Layer: IDOK when a table was opened as a layer on top of `model`.
    std::function<INT_PTR(CMapModel& model, CWnd* parent)> addDatabaseLayer;
    // Import Layer > Database Layer: IDOK when a table was taken into a new
    // layer file, opened on top of `model`.
    std::function<INT_PTR(CMapModel& model, CWnd* parent)> importDatabaseLayer;
    // Export Layer To Database: IDOK when `layer` was copied into a new table.
    std::function<INT_PTR(CMapModel& model, CMapLayer& layer, CWnd* parent)> exportLayerToDatabase;
    // The progress window with Cancel that a workspace's database layers are
    // opened under; gone when the result goes.
    std::function<std::unique_ptr<CServerWait>(CWnd* parent)> serverWait;
};

// The process's one table of hooks.
CMapDialogHooks& MapDialogHooks();
