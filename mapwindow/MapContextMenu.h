// The map window's context menu object. The application's menus are drawn by a
// class above this folder, so the application installs a factory at start-up that
// makes that menu loaded with a resource; without one the menu is a plain CMenu.
#pragma once

#include "platform/wnd/CMenu.h"

#include <memory>

// Makes a menu object holding menu resource `id`; null when it cannot be loaded.
using MapContextMenuFactory = std::unique_ptr<CMenu> (*)(UINT id);

// Installs `factory` (null: plain menus again); returns the previous one.
MapContextMenuFactory SetMapContextMenuFactory(MapContextMenuFactory factory);
// Menu resource `id` in the installed factory's object, else in a plain CMenu; null
// when the resource cannot be loaded.
std::unique_ptr<CMenu> MakeMapContextMenu(UINT id);
