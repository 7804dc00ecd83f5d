// A layer whose store's table lost fields under it (another editor removed
// or renamed columns): it takes the table's fields itself where nothing of
// the user's goes with them.
#include "model/layers/MapLayer.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "model/layers/MapObject.h"

#include <algorithm>

bool CMapLayer::TakeFieldsUnder(const FieldsUnder& under)
{
    if (!m_pDatabase)
        return false;
    const auto named = [](const std::vector<CMapField>& fields, const CString& name) {
        return std::any_of(fields.begin(), fields.end(), [&name](const CMapField& f) { return f.GetName() == name; });
    };
    std::vector<CString> held;
    for (const CMapField& gone : under.gone) {
        const int index = FindField(gone.GetName());
        if (index >= 0 && m_pStore->HoldsChangedValue(*m_pDatabase, GetField(index).GetColumnName()))
            held.push_back(GetField(index).GetName());
    }
    if (!held.empty()) {
        m_pStore->FieldsUnderKept(held);
        return false;
    }
    // The table's order, so that the fields differ from the table's only by
    // what was changed here: a field added here follows, one removed here
    // stays out.
    std::vector<CMapField> fields;
    for (const CMapField& f : under.fields) {
        const int index = FindField(f.GetName());
        if (index >= 0)
            fields.push_back(GetField(index));
        else if (std::find(under.came.begin(), under.came.end(), f.GetName()) != under.came.end())
            fields.push_back(f);
    }
    for (const CMapField& f : m_Fields)
        if (!named(under.fields, f.GetName()) && !named(under.gone, f.GetName()))
            fields.push_back(f);

    const CString oldColumns = GetMetaDataColumns();
    std::vector<CString> copied{"mapeID"};
    for (const CMapField& f : m_Fields)
        if (std::any_of(fields.begin(), fields.end(), [&f](const CMapField& kept) { return kept.IsEqual(f); }))
            copied.push_back(f.GetColumnName());
    m_TableFields = m_Fields;
    m_Fields = fields;
    try {
        RebuildMetaDataTable(oldColumns, copied, GetMetaDataColumns());
        m_pStore->FieldsUnderTaken(*m_pDatabase);
    } catch (const CSQLiteException&) {
        // The fields stay as they were (the rebuild is all or nothing), told as such.
        return false;
    }
    for (POSITION pos = m_PointObjects.GetHeadPosition(); pos;)
        ReloadValuesOf(m_PointObjects.GetNext(pos));
    m_DrawnRows.Clear();
    return true;
}

void CMapLayer::ReloadValuesOf(CMapObject* object) const
{
    GiveEmptyValues(object);
    object->LoadAttributes();
    object->SetAttributesModified(FALSE);
}
