// The query builder's value list (FieldValueSource.h).
#include "mapwindow/browse/FieldValueSource.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "mapwindow/browse/BrowseProgress.h"
#include "model/layers/MapLayer.h"
#include "platform/base/MessageBox.h"
#include "platform/wnd/CWnd.h"

#include <algorithm>
#include <sqlite3.h>

void CFieldValueSource::SetLayer(CMapLayer* layer)
{
    m_pLayer = layer;
    m_Row.Finalize();
    LoadAllIds();
}

void CFieldValueSource::LoadAllIds()
{
    m_Ids.clear();
    if (m_pLayer) {
        CArray<int, int> ids;
        m_pLayer->GetAllIDs(ids, true);
        m_Ids.assign(ids.GetData(), ids.GetData() + ids.GetSize());
    }
    m_nCount = (int)m_Ids.size();
}

void CFieldValueSource::Reload(CWnd* activity, const CString& fieldName)
{
    m_Ids.clear();
    m_nCount = 0;
    if (!m_pLayer)
        return;
    if (AfxMessageBox("Do you want process data field value", MB_YESNO) != IDYES) {
        LoadAllIds();
        return;
    }
    CSQLiteDatabase* db = m_pLayer->GetDatabase();
    if (activity)
        activity->ShowWindow(SW_SHOW);
    if (db) {
        // The indicator runs round over the static, a tenth of the records a round.
        const std::unique_ptr<CBrowseProgress> indicator =
            MakeBrowseActivity(activity, std::max(1, m_pLayer->GetObjectCount() / 10));
        // The field name is quoted as a column name, so that a name that is an
        // SQL keyword still groups and no name can carry SQL of its own.
        const CString column = m_pLayer->GetColumnOfField(fieldName);
        CString sql;
        sql.Format("Select mapeID from _MapMetaData Group by %s", SqlIdentifier(column).GetString());
        CSQLiteStatement groups;
        if (db->Prepare(sql.GetString(), groups) == SQLITE_OK && !groups.IsEmpty()) {
            try {
                while (groups.Step() == SQLITE_ROW) {
                    m_Ids.push_back(groups.ColumnInt(0));
                    if (indicator)
                        indicator->Step();
                }
            } catch (const CSQLiteException&) {
                m_Ids.clear();   // a file that fails while read lists nothing
            }
        }
    }
    if (activity)
        activity->ShowWindow(SW_HIDE);
    m_nCount = (int)m_Ids.size();
}

CString CFieldValueSource::GetItemText(int index)
{
    if (index < 0 || index >= m_nCount || !m_pLayer || !m_pLayer->GetDatabase())
        return CString();
    CSQLiteDatabase* db = m_pLayer->GetDatabase();
    if (m_Row.IsEmpty() && db->Prepare("Select * from _MapMetaData where mapeID=?", m_Row) != SQLITE_OK)
        return CString();
    m_Row.Reset();
    m_Row.BindInt64(0, m_Ids[(size_t)index]);
    CString text;
    try {
        if (m_Row.Step() == SQLITE_ROW && m_nField + 1 < m_Row.ColumnCount())
            text = m_Row.ColumnText(m_nField + 1);
    } catch (const CSQLiteException&) {
        text.Empty();
    }
    m_Row.Reset();
    return text;
}
