// The New Image tool: the button-up asks for an image file, places the picture
// with its upper-left corner at the pixel (one map unit per pixel), lets the
// user register it, and stores it in the active layer.
#pragma once

#include "mapwindow/MapTool.h"

class CWnd;

class CImageTool : public CMapTool {
public:
    CImageTool() : CMapTool(TOOL_IMAGE) {}

    void OnLButtonUp(CMUIMap* map, UINT flags, int x, int y) override;

    // The image file dialog ("Open image file" or "Save image file") with the
    // rows of the image filter table that serve opening (or saving); it starts
    // at the row of `*format` (-1 all supported files; 0 or none BMP) and,
    // after OK, gives the chosen row's code back through `format`. False when
    // it was cancelled.
    static bool ShowImageFileDialog(CString& fileName, DWORD extraFlags, bool open, LONG* format,
                                    CWnd* parent = nullptr);
};
