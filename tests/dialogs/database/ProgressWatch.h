// The texts the progress windows show (labels and captions), watched through
// the window hooks as they are set; a window showing a text that starts with
// `at` gets the watch's action, by default a click on its Cancel.
#pragma once

#include "dialogs/controls/ProgressWindow.h"
#include "platform/wnd/WndHooks.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class ProgressWatch {
public:
    using Action = std::function<void(HWND window)>;
    static void Cancel(HWND window) { ::PostMessage(window, WM_COMMAND, CProgressWindow::ID_CANCEL, 0); }

    explicit ProgressWatch(std::string at = std::string(), Action action = Cancel)
        : m_at(std::move(at)), m_action(std::move(action))
    {
        s_watch = this;
        m_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, &Hook, nullptr, ::GetCurrentThreadId());
    }
    ~ProgressWatch()
    {
        ::UnhookWindowsHookEx(m_hook);
        s_watch = nullptr;
    }
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;

    // The texts starting with `prefix`.
    std::vector<std::string> Shown(const std::string& prefix) const
    {
        std::vector<std::string> shown;
        for (const std::string& text : m_texts)
            if (text.rfind(prefix, 0) == 0)
                shown.push_back(text);
        return shown;
    }
    // Whether a progress window seen is still there.
    bool AnyOpen() const
    {
        return std::any_of(m_windows.begin(), m_windows.end(), [](HWND w) { return ::IsWindow(w); });
    }

private:
    static LRESULT Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (s_watch && sent->message == WM_SETTEXT && sent->lParam) {
            // The window's label, or its caption with the percentage.
            const HWND window = ::GetDlgCtrlID(sent->hwnd) == CProgressWindow::ID_LABEL ? ::GetParent(sent->hwnd)
                                : ::GetDlgItem(sent->hwnd, CProgressWindow::ID_LABEL) ? sent->hwnd
                                                                                      : nullptr;
            const std::string text = reinterpret_cast<const char*>(sent->lParam);
            if (window) {
                s_watch->m_texts.push_back(text);
                if (std::find(s_watch->m_windows.begin(), s_watch->m_windows.end(), window) == s_watch->m_windows.end())
                    s_watch->m_windows.push_back(window);
            }
            if (window && !s_watch->m_at.empty() && text.rfind(s_watch->m_at, 0) == 0)
                s_watch->m_action(window);
        }
        return ::CallNextHookEx(s_watch ? s_watch->m_hook : nullptr, code, wParam, lParam);
    }

    static inline ProgressWatch* s_watch = nullptr;
    HHOOK m_hook = nullptr;
    std::string m_at;
    Action m_action;
    std::vector<std::string> m_texts;
    std::vector<HWND> m_windows;
};
