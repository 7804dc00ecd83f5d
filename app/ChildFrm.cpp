// The document window's frame (ChildFrm.h).
#include "app/ChildFrm.h"

#include "resources/resource.h"

// Dynamic creation lets this frame be built from its runtime class, as document templates require.
IMPLEMENT_DYNCREATE(CChildFrame, CDrawnMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CDrawnMDIChildWnd)
    ON_COMMAND(ID_CHILD_NOTHING, OnNothing)
END_MESSAGE_MAP()

CChildFrame::CChildFrame() = default;
