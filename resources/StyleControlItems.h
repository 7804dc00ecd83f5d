// The fill, line and node groups that edit an object style, shared by the
// "New Object" preference page and the "Setting Properties" dialog.
#pragma once

#include "platform/base/DialogTemplates.h"

#include <vector>

// Where the two templates' style controls differ.
struct StyleControlLayout {
    const char* colorButtonText;
    short nodeGroupWidth;
    short fontComboWidth;
    short fontStyleX;
    short fontStyleWidth;
};

std::vector<DialogItemTemplate> StyleControlItems(const StyleControlLayout& layout);
