// Inside the platform: the process's printer settings on a QPrinter and back.
#pragma once

#include "platform/dialogs/PrintDialog.h"

class QPrinter;

void ApplyPrinterSettings(QPrinter& printer, const PrinterSettings& settings);
void ReadPrinterSettings(const QPrinter& printer, PrinterSettings& settings);
