// Message maps and command routing (CCmdTarget.h), and the command-update loop over a popup's
// items.
#include "platform/wnd/CCmdTarget.h"

#include "platform/wnd/CMenu.h"
#include "platform/wnd/CWnd.h"
#include "platform/wnd/HandlerLifetime.h"
#include "platform/base/ModalScope.h"

#include <vector>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

// ---------------------------------------------------------------- lifetime during handlers

namespace {

// One record per target that has a handler on this thread's stack. depth counts that target's
// nested handler scopes. deleteWhenDone defers a requested deletion until depth falls back to
// zero.
struct RunningHandlers {
    CCmdTarget* target;
    int depth;
    bool deleteWhenDone;
    int modalDepth; // the modal runs open when the outermost handler began
};

// Per thread, as handlers run on the thread of their object; only as deep as the
// handlers on the stack. Made by a thread's outermost handler and freed when it
// ends, so that no thread leaves it behind.
thread_local std::vector<RunningHandlers>* t_running = nullptr;

// Linear search of this thread's records. It finds nothing when no handler is running on this
// thread, so a target busy on another thread is never found here.
RunningHandlers* RunningOf(const CCmdTarget* target)
{
    if (!t_running)
        return nullptr;
    for (RunningHandlers& r : *t_running)
        if (r.target == target)
            return &r;
    return nullptr;
}

} // namespace

// Example: the outermost handler began with one modal run open (modalDepth 1). A dialog it opens
// raises AfxModalDepth() to 2, so this returns true until that dialog ends.
bool AfxRunsModal(const CCmdTarget* target)
{
    const RunningHandlers* r = target ? RunningOf(target) : nullptr;
    // Runs end in the order they began: one opened since the outermost handler
    // began is open inside it.
    return r && AfxModalDepth() > r->modalDepth;
}

// While a handler of the target is running, deletion waits for the scope that ends its outermost
// handler; otherwise the target is deleted at once.
void AfxDeleteWhenIdle(CCmdTarget* target)
{
    if (RunningHandlers* r = RunningOf(target)) {
        r->deleteWhenDone = true;
        return;
    }
    delete target;
}

// The record is looked up again on every use rather than kept, because push_back may reallocate
// the vector and move every record.
AfxHandlerScope::AfxHandlerScope(CCmdTarget* target) : m_target(target)
{
    if (!m_target)
        return;
    RunningHandlers* r = RunningOf(m_target);
    if (!r) {
        if (!t_running)
            t_running = new std::vector<RunningHandlers>;
        t_running->push_back(RunningHandlers{m_target, 0, false, AfxModalDepth()});
        r = &t_running->back();
    }
    ++r->depth;
}

// Only the scope that brings depth to zero removes the record and carries out a deferred deletion.
// The flag is read first because the erase makes r dangle.
AfxHandlerScope::~AfxHandlerScope()
{
    RunningHandlers* r = m_target ? RunningOf(m_target) : nullptr;
    if (!r || --r->depth > 0)
        return;
    // An object deleted outright meanwhile never asked to wait: it is not touched.
    const bool remove = r->deleteWhenDone;
    // r points into the vector, so its distance from data() is its index.
    t_running->erase(t_running->begin() + (r - t_running->data()));
    if (t_running->empty()) {
        delete t_running;
        t_running = nullptr;
    }
    if (remove)
        delete m_target;
}

// The root map has no base map and only the end marker, so a search that reaches it finds nothing.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Walks the map and then each base map in turn and returns the first match, so a derived class's
// entry shadows a base entry for the same command. The id range nID..nLastID is inclusive. A
// registered message whose value is still 0 matches nothing.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            const bool messageMatches = e->pnRegistered ? (*e->pnRegistered == message && message != 0)
                                                        : e->nMessage == message;
            if (messageMatches && e->nCode == code && e->nID <= id && id <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT message = 0;
    UINT code = (UINT)nCode;
    // nCode carries the message in its high word and the notification code in its low word.
    // CN_UPDATE_COMMAND_UI is taken whole. A code with a zero high word is looked up as
    // WM_COMMAND.
    if (code != CN_UPDATE_COMMAND_UI) {
        message = HIWORD(code);
        code = LOWORD(code);
    }
    if (message == 0)
        message = WM_COMMAND;
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(GetMessageMap(), message, code, nID);
    if (!entry)
        return FALSE;
    // With pHandlerInfo set, the handler is only reported, not called. DoUpdate relies on this to
    // test whether any handler exists.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = entry->pfn;
        return TRUE;
    }
    return DispatchCmdMsg(this, nID, (int)code, entry, pExtra);
}

BOOL CCmdTarget::DispatchCmdMsg(CCmdTarget* target, UINT nID, int, const AFX_MSGMAP_ENTRY* entry, void* pExtra)
{
    // Keeps the target alive through AfxDeleteWhenIdle for as long as the handler runs.
    const AfxHandlerScope running(target);
    switch (entry->nSig) {
    case AfxSigCmd_v:
        (target->*entry->pfn)();
        return TRUE;
    case AfxSigCmd_b:
        return (target->*AfxMsgFn<BOOL (CCmdTarget::*)()>(entry->pfn))();
    case AfxSigCmd_RANGE:
        (target->*AfxMsgFn<void (CCmdTarget::*)(UINT)>(entry->pfn))(nID);
        return TRUE;
    case AfxSigCmdUI: {
        CCmdUI* ui = static_cast<CCmdUI*>(pExtra);
        if (!ui)
            return FALSE;
        // Cleared before the call so that only a handler that asks to continue routing sets it
        // again. FALSE then lets routing go on to the next target.
        ui->m_bContinueRouting = FALSE;
        (target->*AfxMsgFn<void (CCmdTarget::*)(CCmdUI*)>(entry->pfn))(ui);
        return !ui->m_bContinueRouting;
    }
    case AfxSigNotify_v:
    case AfxSigNotify_b:
    case AfxSigNotify_RANGE: {
        AFX_NOTIFY* notify = static_cast<AFX_NOTIFY*>(pExtra);
        if (!notify)
            return FALSE;
        if (entry->nSig == AfxSigNotify_b)
            return (target->*AfxMsgFn<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(entry->pfn))(
                notify->pNMHDR, notify->pResult);
        if (entry->nSig == AfxSigNotify_RANGE)
            (target->*AfxMsgFn<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(entry->pfn))(
                nID, notify->pNMHDR, notify->pResult);
        else
            (target->*AfxMsgFn<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(entry->pfn))(notify->pNMHDR,
                                                                                              notify->pResult);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------- CCmdUI

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu) {
        // A popup item is only the carrier of its sub-menu's first command.
        if (m_pSubMenu)
            return;
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        // Keyboard focus must not stay in a control that is being disabled.
        if (!bOn && CWnd::GetFocus() == m_pOther) {
            if (CWnd* parent = m_pOther->GetParent())
                if (CWnd* next = parent->GetNextDlgTabItem(m_pOther))
                    next->SetFocus();
        }
        m_pOther->EnableWindow(bOn);
    }
    // DoUpdate reads this to tell whether the update handler called Enable.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        // Only controls answering WM_GETDLGCODE with DLGC_BUTTON take a check.
        if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)
            m_pOther->SendMessage(BM_SETCHECK, (WPARAM)nCheck);
    }
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (!lpszText)
        lpszText = "";
    if (m_pMenu) {
        if (m_pSubMenu)
            return;
        const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        // (UINT)-1 means the item is gone.
        if (state == (UINT)-1)
            return;
        // Keeps the state and break bits and drops all other type bits, so the item becomes a
        // plain string item.
        const UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK | MF_HELP);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | keep, m_nID, lpszText);
    } else if (m_pOther) {
        CString current;
        m_pOther->GetWindowText(current);
        // The window text is set only when it differs.
        if (current != lpszText)
            m_pOther->SetWindowText(lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    // Id 0 and ids whose low word is 0xFFFF have no command and are not updated.
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF || !pTarget)
        return TRUE; // no command to update
    m_bEnableChanged = FALSE;
    const BOOL result = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
    // The handler did not call Enable, so the item is enabled only if some target has a CN_COMMAND
    // handler for it.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return result;
}

void AfxUpdateMenuCmdUI(CCmdTarget* target, CMenu* popup, BOOL bDisableIfNoHndler)
{
    if (!target || !popup || !popup->GetSafeHmenu())
        return;
    CCmdUI state;
    state.m_pMenu = popup;
    int count = (int)popup->GetMenuItemCount();
    for (int index = 0; index < count; ++index) {
        state.m_nIndex = (UINT)index;
        // Set on every pass because handlers may change the item count.
        state.m_nIndexMax = (UINT)count;
        state.m_nID = popup->GetMenuItemID(index);
        // GetMenuItemID gives 0 for a separator and (UINT)-1 for a popup item.
        if (state.m_nID == 0)
            continue; // separator
        if (state.m_nID == (UINT)-1) {
            state.m_pSubMenu = popup->GetSubMenu(index);
            if (!state.m_pSubMenu)
                continue;
            // A popup item is updated through its sub-menu's first command. It is skipped when
            // that first item is a separator or another popup.
            state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
            if (state.m_nID == 0 || state.m_nID == (UINT)-1)
                continue;
            state.DoUpdate(target, FALSE); // popups are never disabled for want of a handler
        } else {
            state.m_pSubMenu = nullptr;
            // Ids from 0xF000 upward are never disabled for lack of a handler.
            state.DoUpdate(target, bDisableIfNoHndler && state.m_nID < 0xF000);
        }
        // A handler may have removed items: continue after the item just updated.
        const int now = (int)popup->GetMenuItemCount();
        // Example: count 5 and index 2, and the handler deletes item 4. Now is 4 and index drops
        // to 1. The item at 2 still has the same id, so index returns to 2, and the next pass
        // takes item 3.
        if (now < count) {
            index -= count - now;
            while (index + 1 < now && index + 1 >= 0 && popup->GetMenuItemID(index + 1) == state.m_nID)
                ++index;
        }
        count = now;
    }
}
