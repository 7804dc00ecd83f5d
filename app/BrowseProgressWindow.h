// The progress window of a record list sorting by a field: "Progress..." with
// "Loading data...", stepped once per row read; and the tiled status-bar
// progress laid over the query builder's static while it reads a field's values.
#pragma once

void InstallBrowseProgressWindow();
