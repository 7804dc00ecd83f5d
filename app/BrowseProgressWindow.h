// The progress window of a record list sorting by a field: "Progress..." with
// "Loading data...", stepped once per row read.
#pragma once

void InstallBrowseProgressWindow();
