/*
 * Three helpers shared by the style pages: finding a page's sheet, deciding whether the page may
 * edit, and saving the sheet's object once, from the last page that applies.
 */
#include "dialogs/MUIPropertySheet.h"

#include "model/layers/MapLayer.h"
#include "model/layers/MapObject.h"

IMPLEMENT_DYNAMIC(CMUIPropertySheet, CPropertySheet)

CMUIPropertySheet::CMUIPropertySheet(LPCTSTR caption, CWnd* parent, UINT startPage)
    : CPropertySheet(caption, parent, startPage)
{
}

CMUIPropertySheet::~CMUIPropertySheet() = default;

CMUIPropertySheet* StyleSheetOf(const CWnd* page)
{
    CWnd* parent = page ? page->GetParent() : nullptr;
    // A null page, or a parent that is not a CMUIPropertySheet, gives null.
    return dynamic_cast<CMUIPropertySheet*>(parent);
}

BOOL SaveAfterLastPage(const CPropertyPage* page)
{
    CMUIPropertySheet* sheet = StyleSheetOf(page);
    if (!sheet)
        return TRUE;
    // Only pages that were shown have a window. The scan from the end finds the highest-numbered
    // one, and only that page's apply calls SaveObject.
    for (int i = sheet->GetPageCount() - 1; i >= 0; --i) {
        const CPropertyPage* last = sheet->GetPage(i);
        if (last->m_hWnd)
            return last == page ? sheet->SaveObject() : TRUE;
    }
    return TRUE;
}

BOOL StylePageEditable(const CWnd* page)
{
    const CMUIPropertySheet* sheet = StyleSheetOf(page);
    const CMapObject* object = sheet ? sheet->GetObject() : nullptr;
    if (!object)
        return TRUE;
    // An object with no layer is not editable.
    return object->GetLayer() && object->GetLayer()->IsEditable();
}
