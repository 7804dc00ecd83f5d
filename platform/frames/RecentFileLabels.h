// The texts of the recent-file entries of the File menu: each file's name, as
// the class library shows it, and where two or more entries share a name, as
// many of the folders above it as tell it from the others, the omitted part
// shown as "…" ("…/north/Sample.kwz"), or the whole path when that is what
// differs ("~" for the home folder). Ampersands are doubled, so that they show.
#pragma once

#include "platform/base/CString.h"

#include <vector>

std::vector<CString> RecentFileLabels(const std::vector<CString>& paths);
