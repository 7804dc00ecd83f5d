// Start-up of the fuzz targets: the platform as the tests have it, once per process.
#pragma once

#include <string>

// Starts the platform offscreen (once; later calls do nothing): a temporary profile, the fonts,
// numbers in the C locale, and every message box answered with its default button.
void StartFuzzPlatform();
// A folder of this process's own, made on first use and removed at exit.
const std::string& FuzzScratchFolder();
// Copies `from` over `to`, aborting when it cannot. A copy cut by a signal (the fuzzer's own timer
// interrupts the kernel's copy) is tried again: it says nothing of the input.
void FuzzCopyFile(const std::string& from, const std::string& to);
