// The windows a conversion shows are built above this folder (dialogs/), so
// the application hands them in through these hooks at start-up. A hook left
// empty (tests, fuzz targets, the benchmarks) makes the conversion go on
// without that window: no progress is shown, and the drawing properties are
// the converter's defaults.
#pragma once

#include "platform/base/Afx.h"

#include <functional>
#include <memory>

class CMapStyle;
class CWnd;

// The progress window of a long conversion ("Progress", its text, a bar,
// Cancel).
class CConvertProgress {
public:
    virtual ~CConvertProgress() = default;
    // Moves the bar to `pos` and lets waiting messages through.
    virtual void SetPos(int pos) = 0;
    // Whether the user pressed Cancel (or Escape) in the window.
    virtual bool IsCancelled() const = 0;
};

// What a conversion throws once its progress was cancelled: it stops there,
// and what it began writing is removed (a half layer or shapefile is worth
// nothing). The window is gone before the user is told.
struct CConversionCancelled {};

// SetPos, then the throw when the user cancelled; nothing without a window.
void StepConvertProgress(CConvertProgress* progress, int pos);

// `upper`: the position of the last step.
using ConvertProgressFactory =
    std::function<std::unique_ptr<CConvertProgress>(CWnd* owner, const CString& text, int upper)>;
void SetConvertProgressFactory(ConvertProgressFactory factory);
// The installed window, or null without a factory.
std::unique_ptr<CConvertProgress> MakeConvertProgress(CWnd* owner, const CString& text, int upper);

// The drawing-properties dialog of an import: runs modally from `style` and
// `useLayerStyle` and, only when it ends with IDOK, leaves its choice in them.
using DrawingPropertiesDialog = std::function<INT_PTR(CWnd* parent, CMapStyle& style, BOOL& useLayerStyle)>;
void SetDrawingPropertiesDialog(DrawingPropertiesDialog dialog);
// IDCANCEL, with both arguments untouched, when no dialog is installed.
INT_PTR RunDrawingPropertiesDialog(CWnd* parent, CMapStyle& style, BOOL& useLayerStyle);
