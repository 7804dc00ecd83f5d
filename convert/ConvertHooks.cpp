// The conversions' window hooks (ConvertHooks.h).
#include "convert/ConvertHooks.h"

namespace {
// A function-local static is built on its first call, so a hook installed from another file's
// start-up code never meets an unconstructed object.
ConvertProgressFactory& ProgressFactory()
{
    static ConvertProgressFactory factory;
    return factory;
}

DrawingPropertiesDialog& PropertiesDialog()
{
    static DrawingPropertiesDialog dialog;
    return dialog;
}
} // namespace

void SetConvertProgressFactory(ConvertProgressFactory factory)
{
    ProgressFactory() = std::move(factory);
}

std::unique_ptr<CConvertProgress> MakeConvertProgress(CWnd* owner, const CString& text, int upper)
{
    // Calling an empty std::function would throw std::bad_function_call, so it is tested before
    // each call.
    return ProgressFactory() ? ProgressFactory()(owner, text, upper) : nullptr;
}

void StepConvertProgress(CConvertProgress* progress, int pos)
{
    if (!progress)
        return;
    progress->SetPos(pos);
    // The position is set before the cancel check, so the throw leaves the bar at the last step
    // reached.
    if (progress->IsCancelled())
        throw CConversionCancelled{};
}

void SetDrawingPropertiesDialog(DrawingPropertiesDialog dialog)
{
    PropertiesDialog() = std::move(dialog);
}

INT_PTR RunDrawingPropertiesDialog(CWnd* parent, CMapStyle& style, BOOL& useLayerStyle)
{
    return PropertiesDialog() ? PropertiesDialog()(parent, style, useLayerStyle) : IDCANCEL;
}
