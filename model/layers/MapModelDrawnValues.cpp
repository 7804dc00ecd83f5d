// The values given the map's database layers for their drawn vertices
// (TableDrawnValues.h): taken from each layer's store at the save, and kept
// as they were read for a layer whose server did not open it, so that a
// save meanwhile keeps them.
#include "model/layers/MapModel.h"

#include "model/layers/MapLayer.h"
#include "model/layers/TableDrawnValues.h"
#include "model/store/LayerStore.h"

#include <utility>

void CMapModel::WriteTableDrawnValues(CSQLiteDatabase* db) const
{
    std::vector<std::pair<CString, DrawnVertexValues>> values;
    for (POSITION pos = m_Layers.GetHeadPosition(); pos;) {
        const CMapLayer* layer = m_Layers.GetNext(pos);
        values.emplace_back(layer->GetName(), layer->GetStore().GetDrawnVertexValues());
    }
    for (const KeptLayerRow& kept : m_KeptRows)
        if (kept.table)
            values.emplace_back(kept.name, kept.drawn);
    WriteWorkspaceDrawnValues(*db, values);
}
