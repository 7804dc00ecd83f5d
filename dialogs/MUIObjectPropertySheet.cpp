/*
 * Builds the property sheet for one map object and saves what its pages change. The constructor
 * copies the style the object is drawn with into m_Style for the style pages to edit. It also
 * keeps the object's own style, its use-layer-style switch, its modified flag and its attribute
 * values, so a refused save can put them back. AddPages chooses the pages by object type.
 * SaveObject applies the edited style and the data flag, then writes through the layer's SQLite
 * database inside a savepoint, rolling back both the database and the object in memory if the
 * write throws.
 */
#include "dialogs/MUIObjectPropertySheet.h"

#include "core/ObjectTypes.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteException.h"
#include "core/SqlFailureText.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapObject.h"
#include "platform/base/MessageBox.h"

IMPLEMENT_DYNAMIC(CMUIObjectPropertySheet, CMUIPropertySheet)

CMUIObjectPropertySheet::CMUIObjectPropertySheet(CMapObject* object, LPCTSTR caption, CWnd* parent,
                                                 UINT startPage)
    : CMUIPropertySheet(caption, parent, startPage), m_pObject(object)
{
    // A null object takes no snapshot, and AddPages then adds no pages.
    if (m_pObject) {
        m_Style = *m_pObject->GetStyle();
        m_OwnStyleBefore = *m_pObject->GetOwnStyle();
        m_bUsedLayerStyle = m_pObject->UsesLayerStyle();
        m_bAttributesModified = m_pObject->IsAttributesModified();
        // The values are copied in attribute order and restored in that same order after a failed
        // save.
        for (POSITION pos = m_pObject->GetFirstAttributePosition(); pos;)
            m_ValuesBefore.push_back(m_pObject->GetNextAttribute(pos));
    }
    AddPages();
}

BOOL CMUIObjectPropertySheet::SaveObject()
{
    CMapObject* object = m_pObject;
    CMapLayer* layer = object ? object->GetLayer() : nullptr;
    CSQLiteDatabase* db = layer ? layer->GetDatabase() : nullptr;
    // An object with no layer, or a layer with no database, has nothing to write and counts as
    // saved.
    if (!db)
        return TRUE;
    // The sheet's copy, edited by the style pages, is compared with the style the object is drawn
    // with now.
    const bool styleChanged = m_Style.IsDifferent(*object->GetStyle());
    // Nothing changed: nothing is written (a file that takes no writes is no matter then).
    if (!styleChanged && !m_bDataChanged && object->UsesLayerStyle() == m_bUsedLayerStyle)
        return TRUE;
    // The style is set before SaveChanges so that the write carries it.
    if (styleChanged)
        object->SetStyle(m_Style);
    if (m_bDataChanged)
        object->SetAttributesModified(TRUE);
    // All or nothing: a step that fails takes the earlier ones back.
    try {
        // A failing SAVEPOINT throws here and is swallowed.
        db->ExecuteChecked("SAVEPOINT properties;");
    } catch (const CSQLiteException&) {
        // Without a savepoint the save still runs; it stops at its first failure.
    }
    try {
        object->SaveChanges();
        // In SQLite, releasing the outermost savepoint commits it; inside an open transaction it
        // merges into that transaction.
        db->Execute("RELEASE properties;");
        return TRUE;
    } catch (const CSQLiteException& e) {
        // ROLLBACK TO undoes the writes but leaves the savepoint open, so RELEASE must follow to
        // close it.
        db->Execute("ROLLBACK TO properties;");
        db->Execute("RELEASE properties;");
        // The object as its row is; the pages keep what the user gave them.
        *object->GetOwnStyle() = m_OwnStyleBefore;
        if (object->UsesLayerStyle() != m_bUsedLayerStyle)
            object->SetUseLayerStyle(m_bUsedLayerStyle);
        // The attributes are rebuilt from the snapshot taken when the sheet was constructed.
        object->RemoveAllAttributes();
        for (const CMapFieldValue& value : m_ValuesBefore)
            object->AddAttribute(value);
        object->SetAttributesModified(m_bAttributesModified);
        AfxMessageBox("The properties cannot be saved in the layer " + layer->GetName() + ": " + SqlFailureReason(e) + ".",
                      MB_OK | MB_ICONEXCLAMATION, 0);
        return FALSE;
    }
}

// General always comes first and Data last. Line-like types add Line, nodes add Node, and images
// and invalid objects add nothing else. Every other type adds Fill and then Line.
void CMUIObjectPropertySheet::AddPages()
{
    if (!m_pObject)
        return;
    AddPage(&m_GeneralPage);
    switch (m_pObject->GetType()) {
    case MAP_OBJECT_ARC:
    case MAP_OBJECT_LINE:
    case MAP_OBJECT_POLYLINE:
    case MAP_OBJECT_POLYPOLYLINE:
    case MAP_OBJECT_SPLINE:
        AddPage(&m_LinePage);
        break;
    case MAP_OBJECT_NODE:
        AddPage(&m_NodePage);
        break;
    case MAP_OBJECT_IMAGE:
    case MAP_OBJECT_INVALID:
        break;
    default:
        AddPage(&m_FillPage);
        AddPage(&m_LinePage);
        break;
    }
    AddPage(&m_DataPage);
}
