// New images: a file dialog, the picture placed at the pixel, the Image
// Registration through its hook, and the store with its undo entry.
#include "mapwindow/tools/ImageTool.h"

#include "mapwindow/MUIMap.h"
#include "mapwindow/MapDialogHooks.h"
#include "mapwindow/tools/ToolEdits.h"
#include "model/layers/MapLayer.h"
#include "model/objects/MapImage.h"
#include "platform/base/MessageBox.h"
#include "platform/dialogs/CommonDialogs.h"

#include <memory>
#include <string>

namespace {
struct ImageFilterRow {
    LONG format;
    bool open;
    bool save;
    const char* description;
    const char* pattern;
};

// The formats the dialogs offer, in the order shown.
constexpr ImageFilterRow kImageFilters[] = {
    {-1, true, true, "Supported files",
     "*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.tif;*.tiff;*.tga;*.pcx;*.wbmp;*.wmf;*.emf;*.j2k;*.jp2;*.jbg;*.j2c;*.jpc;"
     "*.pgx;*.pnm;*.pgm;*.ppm;*.ras"},
    {1, true, true, "BMP files", "*.bmp"},
    {2, true, true, "JPG files", "*.jpg;*.jpeg"},
    {3, true, true, "PNG files", "*.png"},
    {4, true, true, "PCX files", "*.pcx"},
    {5, true, true, "WBMP files", "*.wbmp"},
    {6, true, false, "WMF EMF files", "*.wmf;*.emf"},
    {7, true, true, "JP2 files", "*.j2k;*.jp2"},
    {8, true, true, "JPC files", "*.j2c;*.jpc"},
    {9, true, true, "PGX files", "*.pgx"},
    {11, true, true, "RAS files", "*.ras"},
    {10, true, true, "PNM files", "*.pnm;*.pgm;*.ppm"},
};
} // namespace

bool CImageTool::ShowImageFileDialog(CString& fileName, DWORD extraFlags, bool open, LONG* format, CWnd* parent)
{
    const LONG wanted = (!format || *format == 0) ? 1 : *format;
    std::string filter;
    std::vector<const ImageFilterRow*> shown;
    const ImageFilterRow* initial = nullptr;
    DWORD initialIndex = 1;
    for (const ImageFilterRow& row : kImageFilters) {
        if (!(open ? row.open : row.save))
            continue;
        filter += row.description;
        filter += '|';
        filter += row.pattern;
        filter += '|';
        shown.push_back(&row);
        if (!initial && row.format == wanted) {
            initial = &row;
            initialIndex = (DWORD)shown.size();
        }
    }
    filter += '|';
    if (!initial)
        initial = shown.front();
    // The three characters after "*." of the row's first pattern.
    const std::string defaultExtension = std::string(initial->pattern).substr(2, 3);

    CFileDialog dialog(open ? TRUE : FALSE, defaultExtension.c_str(), nullptr,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | extraFlags, filter.c_str(), parent);
    dialog.m_ofn.lpstrTitle = open ? "Open image file" : "Save image file";
    dialog.m_ofn.nFilterIndex = initialIndex;
    if (dialog.DoModal() != IDOK)
        return false;
    fileName = dialog.GetPathName();
    if (format) {
        const DWORD chosen = dialog.m_ofn.nFilterIndex;
        if (chosen >= 1 && chosen <= shown.size())
            *format = shown[chosen - 1]->format;
    }
    return true;
}

void CImageTool::OnLButtonUp(CMUIMap* map, UINT flags, int x, int y)
{
    // The dialogs below are modal: the pointer is not held for them.
    CMapTool::OnLButtonUp(map, flags, x, y);

    CString path;
    LONG format = -1;
    if (!ShowImageFileDialog(path, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, true, &format, map) || path.IsEmpty())
        return;
    CMapLayer* layer = map->GetActiveLayer();
    if (!layer)
        return;

    auto image = std::make_unique<CMapImage>();
    const CDoublePoint p = map->ScreenToMap(CPoint(x, y));
    if (!image->LoadFromFile(path, p.x, p.y)) {
        AfxMessageBox("Failed to load bitmap from file", MB_OK, 0);
        return;
    }
    // Without a registration dialog in the program the picture stays as placed.
    const auto& registration = MapDialogHooks().imageRegistration;
    if (registration && registration(*image, map) != IDOK)
        return;

    // The layer stores the image (and keeps a copy of what it draws); the one
    // built here is not selected, so nothing else holds it.
    if (!tooledits::AddNewObject(map, layer, image.get()))
        return;
    g_currentTool = TOOL_SELECT;
    map->UpdateToolCursor();
}
