// The WH_CALLWNDPROC hook chain. A hook removed while the chain runs is skipped by
// the calls after it; one added while it runs sees the next message.
#include "platform/wnd/WndHooks.h"

#include "platform/base/Serial.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

struct HHOOK__ {
    HOOKPROC proc = nullptr;
    bool removed = false;
};

namespace {

// Newest first; records of removed hooks stay until no chain runs.
struct Chain {
    std::vector<std::shared_ptr<HHOOK__>> hooks;
    int running = 0;
    // Where each running chain is: the index of the hook it called last.
    std::vector<size_t> positions;
};

Chain& Hooks()
{
    static auto* chain = new Chain; // outlives static objects that unhook at exit
    return *chain;
}

constexpr DWORD kErrorInvalidHookFilter = 1426;
constexpr DWORD kErrorInvalidHookHandle = 1404;
constexpr DWORD kErrorInvalidFilterProc = 1427;

// Calls the first live hook at or after `from` in the innermost running chain.
LRESULT CallFrom(size_t from, int code, WPARAM wParam, LPARAM lParam)
{
    Chain& chain = Hooks();
    for (size_t i = from; i < chain.hooks.size(); ++i) {
        const std::shared_ptr<HHOOK__> hook = chain.hooks[i];
        if (hook->removed)
            continue;
        chain.positions.back() = i;
        return hook->proc(code, wParam, lParam);
    }
    return 0;
}

} // namespace

HHOOK SetWindowsHookEx(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId)
{
    if (idHook != WH_CALLWNDPROC) {
        ::SetLastError(kErrorInvalidHookFilter);
        return nullptr;
    }
    if (!lpfn || (dwThreadId != 0 && dwThreadId != ::GetCurrentThreadId())) {
        ::SetLastError(kErrorInvalidFilterProc);
        return nullptr;
    }
    auto hook = std::make_shared<HHOOK__>();
    hook->proc = lpfn;
    Chain& chain = Hooks();
    chain.hooks.insert(chain.hooks.begin(), hook);
    // Running chains keep their place.
    for (size_t& p : chain.positions)
        ++p;
    return hook.get();
}

BOOL UnhookWindowsHookEx(HHOOK hhk)
{
    Chain& chain = Hooks();
    auto it = std::find_if(chain.hooks.begin(), chain.hooks.end(),
                           [hhk](const auto& h) { return h.get() == hhk && !h->removed; });
    if (it == chain.hooks.end()) {
        ::SetLastError(kErrorInvalidHookHandle);
        return FALSE;
    }
    (*it)->removed = true;
    if (chain.running == 0)
        chain.hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK, int nCode, WPARAM wParam, LPARAM lParam)
{
    Chain& chain = Hooks();
    if (chain.positions.empty())
        return 0;
    return CallFrom(chain.positions.back() + 1, nCode, wParam, lParam);
}

DWORD GetCurrentThreadId()
{
    // A number of this thread that stays the same for its life.
    static thread_local const char marker = 0;
    return (DWORD)(reinterpret_cast<uintptr_t>(&marker) >> 4);
}

void wnd::CallWindowProcHooks(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Chain& chain = Hooks();
    if (chain.hooks.empty())
        return;
    CWPSTRUCT cwp{lParam, wParam, message, hwnd};
    ++chain.running;
    chain.positions.push_back(0);
    CallFrom(0, HC_ACTION, 1, reinterpret_cast<LPARAM>(&cwp));
    chain.positions.pop_back();
    if (--chain.running == 0)
        std::erase_if(chain.hooks, [](const auto& h) { return h->removed; });
}
