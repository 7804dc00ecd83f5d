// The view's GPX commands: a GPX file imported as a new layer file, and a
// layer file exported to a GPX file.
#include "app/KolvoView.h"

#include "app/ConversionCommands.h"
#include "convert/GpxFiles.h"
#include "mapwindow/MUIMap.h"
#include "platform/base/MessageBox.h"

namespace {
// The same filter serves the GPX side of both commands.
const char* const kGpxFilter = "GPX file (*.gpx)|*.gpx||";
}

void CKolvoView::OnImportGpxFile()
{
    CMUIMap* map = GetMapWindow();
    CString gpxPath, layerPath;
    if (!map || !ChooseConversionFiles(this, nullptr, kGpxFilter, "*.klz", kLayerFileFilter, gpxPath, layerPath))
        return;
    // The question comes before the import, and its answer is passed on as pointNodes.
    const bool pointNodes = AfxMessageBox("Do you want the points of the routes and tracks as nodes too, each with "
                                          "its name, time and elevation?",
                                          MB_YESNO | MB_ICONQUESTION) == IDYES;
    // The layer is offered only when the file was written.
    if (ImportGpxFileToLayerFile(map, gpxPath, layerPath, pointNodes) == GpxImportResult::kWritten)
        OfferImportedLayer(*map, layerPath, nullptr);
}

void CKolvoView::OnExportLayerToGpxFile()
{
    CMUIMap* map = GetMapWindow();
    CString layerPath, gpxPath;
    // The export runs without a map too, and is then given a null model.
    if (ChooseConversionFiles(this, "*.klz", kLayerFileFilter, "*.gpx", kGpxFilter, layerPath, gpxPath))
        ExportLayerFileToGpxFile(map ? map->GetMapModel() : nullptr, layerPath, gpxPath);
}
