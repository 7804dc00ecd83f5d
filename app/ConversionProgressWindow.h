// The progress window of the file conversions: "Progress" with the
// conversion's text and a bar over its shapes or objects.
#pragma once

void InstallConversionProgressWindow();
