// The map window's context-menu factory (MapContextMenu.h).
#include "mapwindow/MapContextMenu.h"

namespace {
// Null until the application installs a factory, so the menus are plain CMenu objects by default.
MapContextMenuFactory g_factory = nullptr;
}

MapContextMenuFactory SetMapContextMenuFactory(MapContextMenuFactory factory)
{
    const MapContextMenuFactory previous = g_factory;
    g_factory = factory;
    return previous;
}

std::unique_ptr<CMenu> MakeMapContextMenu(UINT id)
{
    // The factory's result is returned as it is, null included.
    if (g_factory)
        return g_factory(id);
    auto menu = std::make_unique<CMenu>();
    if (!menu->LoadMenu(id))
        return nullptr;
    return menu;
}
