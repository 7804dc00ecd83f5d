/*
 * Applies the settings to a high-resolution QPrinter and reads them back over a copy, so fields
 * the reading does not set keep their input values.
 */
#include "platform/testing/PrinterProbe.h"

#include "platform/dialogs/PrinterQt.h"

#include <QPrinter>

PrinterSettings PrinterSettingsThroughToolkit(const PrinterSettings& settings)
{
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterSettings(printer, settings);
    PrinterSettings back = settings;
    ReadPrinterSettings(printer, back);
    return back;
}
