// Test support: the process's printer settings as the toolkit's printer takes
// them and gives them back, which is what the Print and Print Setup dialogs
// start from and return when the user changes nothing.
#pragma once

#include "platform/dialogs/PrintDialog.h"

PrinterSettings PrinterSettingsThroughToolkit(const PrinterSettings& settings);
