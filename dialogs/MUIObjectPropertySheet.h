// The property sheet of one map object: General, the style pages that suit its
// type, and Data. It starts from a copy of the style the object is drawn with;
// the caller compares GetStyle() with it after OK and reads IsDataChanged().
#pragma once

#include "dialogs/MUIPropertyGeneralPage.h"
#include "dialogs/MUIPropertySheet.h"

#include "core/MapFieldValue.h"

#include <vector>

class CMUIObjectPropertySheet : public CMUIPropertySheet {
    DECLARE_DYNAMIC(CMUIObjectPropertySheet)
public:
    // The object is not owned; null gives a sheet without pages.
    CMUIObjectPropertySheet(CMapObject* object, LPCTSTR caption, CWnd* parent = nullptr, UINT startPage = 0);

    void AddPages() override;
    CMapObject* GetObject() const override { return m_pObject; }
    // The style, the General page's choice and the Data page's values reach
    // the object and its row together; a layer that refuses the write (a file
    // that is read-only, say) is named, and the object stays as its row is.
    BOOL SaveObject() override;

    CMUIPropertyGeneralPage m_GeneralPage;

private:
    CMapObject* m_pObject;
    // The object as the sheet found it, for a save that is refused.
    CMapStyle m_OwnStyleBefore;
    BOOL m_bUsedLayerStyle = FALSE;
    BOOL m_bAttributesModified = FALSE;
    std::vector<CMapFieldValue> m_ValuesBefore;
};
