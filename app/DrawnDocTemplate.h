// The document template whose shared menu is a drawn menu: its menu object owns the
// shared menu handle, which the base then only refers to, so that the handle is
// destroyed exactly once.
#pragma once

#include "app/DrawnMenu.h"

#include "platform/frames/CDocTemplate.h"

class CDrawnMultiDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CDrawnMultiDocTemplate)
public:
    // The shared menu is converted and gets the icons of the toolbar with the same id,
    // when there is one.
    CDrawnMultiDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                           const CRuntimeClass* pViewClass);
    ~CDrawnMultiDocTemplate() override;

    CDrawnMenu& SharedMenu() { return m_drawnMenu; }

protected:
    CDrawnMenu m_drawnMenu;
};
