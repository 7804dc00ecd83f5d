// The texts of a route's points as its object keeps them in one field: a
// JSON array with one object per vertex, in vertex order, holding the
// point's non-empty texts under "name", "ele", "time", "desc", "cmt" and
// "sym" ([{"name":"Start","ele":"412.5"},{},...]). JSON, so that every
// character comes back and SQLite's json functions and other programs read
// the field too.
#pragma once

#include "convert/GpxReader.h"

#include <vector>

CString GpxPointTextsToJson(const std::vector<GpxValues>& points);

// False, with `points` emptied, for a text that is no such array (a field
// edited by hand): an object with other keys, a value that is no string, a
// JSON error. Unknown keys are refused too, so that none is dropped unseen.
bool GpxPointTextsFromJson(const CString& text, std::vector<GpxValues>& points);
