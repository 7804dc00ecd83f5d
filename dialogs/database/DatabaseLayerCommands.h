// The commands of database layers as the user meets them: Add Database
// Layer (connect, choose a table, open it), Export Layer To Database, and
// the progress window and conflict dialog of a save. Connecting and reading
// show a progress window whose Cancel gives up, so that a server that never
// answers never holds the editor.
#pragma once

#include "platform/base/Afx.h"

class CMapLayer;
class CMapModel;
class CWnd;

// IDOK when a layer was added on top of `model`; every failure told to the user.
INT_PTR RunAddDatabaseLayer(CMapModel& model, CWnd* parent);
// IDOK when a chosen table was taken into a new layer file, opened on top of
// `model`; every failure told to the user.
INT_PTR RunImportDatabaseLayer(CMapModel& model, CWnd* parent);
// A new empty layer `name` made as a new table (as Export Layer To Database
// makes one) in the database the user connects to, opened as a database
// layer on top of `model`; null when not made, the user told why.
CMapLayer* RunNewTableLayer(CMapModel& model, const CString& name, CWnd* parent);
// IDOK when `layer` was copied into a new table.
INT_PTR RunExportLayerToDatabase(CMapModel& model, CMapLayer& layer, CWnd* parent);
// Makes the progress window (with Cancel) what the maps' saves wait for
// their servers under, and the conflict dialog their answer to the
// conflicts of a save.
void InstallTableSaveDialogs();
