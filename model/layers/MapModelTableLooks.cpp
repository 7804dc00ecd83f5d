// The workspace's own looks of the objects of the map's tables that keep
// shapes and columns only (TableObjectLooks.h): taken from each such layer's
// working file as it stands at the save, and kept as they were read for a
// layer whose server did not open it, so that a save meanwhile keeps them.
#include "model/layers/MapModel.h"

#include "model/layers/MapLayer.h"
#include "model/store/LayerStore.h"

#include <utility>

void CMapModel::WriteTableObjectLooks(CSQLiteDatabase* db) const
{
    std::vector<std::pair<CString, TableObjectLooks>> looks;
    for (POSITION pos = m_Layers.GetHeadPosition(); pos;) {
        CMapLayer* layer = m_Layers.GetNext(pos);
        if (!layer->GetStore().LooksKeptByWorkspace() || !layer->GetDatabase())
            continue;
        const CString field = layer->GetLabelField();
        const CString column = layer->FindField(field) >= 0 ? layer->GetColumnOfField(field) : CString();
        MapLabelFontBlock font;
        layer->GetLabelProperties(font);
        TableObjectLooks own = CollectObjectLooks(*layer->GetDatabase(), column, font);
        LooksByRowKeys(*layer->GetDatabase(), own);
        looks.emplace_back(layer->GetName(), std::move(own));
    }
    for (const KeptLayerRow& kept : m_KeptRows)
        if (kept.table && !kept.looks.Empty())
            looks.emplace_back(kept.name, kept.looks);
    WriteWorkspaceObjectLooks(*db, looks);
}
