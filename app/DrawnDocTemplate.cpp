// The drawn document template (DrawnDocTemplate.h).
#include "app/DrawnDocTemplate.h"

IMPLEMENT_DYNAMIC(CDrawnMultiDocTemplate, CMultiDocTemplate)

CDrawnMultiDocTemplate::CDrawnMultiDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                                               const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
    if (nIDResource && m_hMenuShared && m_drawnMenu.LoadMenuHandle(m_hMenuShared))
        m_drawnMenu.LoadToolBarIcons(nIDResource);
}

CDrawnMultiDocTemplate::~CDrawnMultiDocTemplate()
{
    // The member destroys the handle; the base must not do it again.
    if (m_hMenuShared == m_drawnMenu.GetSafeHmenu())
        m_hMenuShared = nullptr;
}
