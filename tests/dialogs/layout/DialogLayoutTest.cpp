// Every dialog template of the program laid out at the platform's font: its
// visible controls lie inside the dialog and apart from each other (a group box
// and what it frames aside), and every text a static, a button, a check box, a
// radio button or a group box shows fits its place, as the platform's DC
// measures it with the dialog's font.
#include "platform/base/DialogTemplates.h"
#include "platform/controls/CommCtrl.h"
#include "platform/dialogs/CDialog.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/wnd/WndTestInput.h"
#include "resources/resource.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct Control {
    HWND hwnd;
    int id;
    std::string className;
    DWORD style;
    std::string text;
    RECT rect; // in the dialog's client area
};

bool IsClass(const Control& c, const char* name) { return strcasecmp(c.className.c_str(), name) == 0; }
bool IsGroupBox(const Control& c) { return IsClass(c, "Button") && (c.style & BS_TYPEMASK) == BS_GROUPBOX; }

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Describe(const RECT& r)
{
    std::ostringstream s;
    s << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
    return s.str();
}

// Controls a dialog shows in turn in one place: never both at once.
bool ShownInTurn(UINT dialog, int a, int b)
{
    const auto is = [&](int x, int y) { return (a == x && b == y) || (a == y && b == x); };
    return dialog == IDD_GPS_DATA &&
           (is(IDC_GPS_TRINE, IDC_GPS_OPEN_PORT) || is(IDC_GPS_TRINE, IDC_GPS_CLOSE_PORT));
}

class PlainDialog : public CDialog {
public:
    PlainDialog() = default;
};

// The template made as a plain top-level dialog (a property page's too), hidden.
class LaidOut {
public:
    explicit LaidOut(const DialogTemplate& tmpl) : m_tmpl(tmpl)
    {
        m_tmpl.style = (tmpl.style & ~(DWORD)(WS_CHILD | WS_VISIBLE)) | WS_POPUP | WS_CAPTION | DS_SETFONT;
        m_created = m_dialog.CreateIndirect(&m_tmpl) != FALSE;
        AfxTestProcessEvents();
    }
    ~LaidOut()
    {
        if (m_dialog.m_hWnd)
            m_dialog.DestroyWindow();
    }
    LaidOut(const LaidOut&) = delete;
    LaidOut& operator=(const LaidOut&) = delete;

    bool Created() const { return m_created; }
    HWND Handle() const { return m_dialog.m_hWnd; }

    std::vector<Control> VisibleControls() const
    {
        std::vector<Control> controls;
        for (HWND c = ::GetWindow(m_dialog.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            if (!(::GetWindowLongPtr(c, GWL_STYLE) & WS_VISIBLE))
                continue;
            Control control{c, ::GetDlgCtrlID(c), {}, (DWORD)::GetWindowLongPtr(c, GWL_STYLE), {}, {}};
            char buffer[256] = {};
            ::GetClassName(c, buffer, (int)sizeof buffer);
            control.className = buffer;
            ::GetWindowText(c, buffer, (int)sizeof buffer);
            control.text = buffer;
            ::GetWindowRect(c, &control.rect);
            ::MapWindowPoints(nullptr, m_dialog.m_hWnd, reinterpret_cast<LPPOINT>(&control.rect), 2);
            controls.push_back(control);
        }
        return controls;
    }

private:
    DialogTemplate m_tmpl;
    PlainDialog m_dialog;
    bool m_created = false;
};

// The size `text` takes drawn with `format` into a width of `width` pixels.
SIZE Measure(HDC dc, const std::string& text, UINT format, int width)
{
    RECT r{0, 0, width, 0};
    ::DrawText(dc, text.c_str(), (int)text.size(), &r, format | DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Where a control's text goes, and how it is drawn; false for controls without
// text of their own to fit.
bool TextPlace(const Control& c, RECT* place, UINT* format)
{
    const int w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
    if (c.text.empty())
        return false;
    if (IsClass(c, "Static")) {
        UINT f = DT_EXPANDTABS | ((c.style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
        switch (c.style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT: f |= DT_WORDBREAK; break;
        case SS_SIMPLE: f |= DT_SINGLELINE; break;
        case SS_LEFTNOWORDWRAP: break;
        default: return false; // pictures, frames, owner drawing
        }
        *place = RECT{0, 0, w, h};
        *format = f;
        return true;
    }
    if (!IsClass(c, "Button"))
        return false;
    const UINT lines = (c.style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    switch (c.style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        *place = RECT{0, 0, w - 8, h - 4}; // inside the frame and the default button's border
        *format = lines;
        return true;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        *place = RECT{0, 0, w - 13 - 4, h}; // beside the box
        *format = lines;
        return true;
    case BS_GROUPBOX:
        *place = RECT{0, 0, w - 8 - 2 - 2, h}; // the title starts 8 + 2 in and ends clear of the corner
        *format = DT_SINGLELINE;
        return true;
    default: return false;
    }
}

TEST(DialogLayout, EveryTemplateFitsItsTextsAndKeepsItsControlsApart)
{
    const std::vector<const DialogTemplate*> all = AllDialogTemplates();
    ASSERT_GT(all.size(), 20u);
    int checkedTexts = 0;
    for (const DialogTemplate* tmpl : all) {
        SCOPED_TRACE(::testing::Message() << "dialog " << tmpl->id << " \"" << (tmpl->caption ? tmpl->caption : "")
                                          << "\"");
        LaidOut dlg(*tmpl);
        ASSERT_TRUE(dlg.Created());
        RECT client;
        ::GetClientRect(dlg.Handle(), &client);
        const std::vector<Control> controls = dlg.VisibleControls();
        HDC dc = ::CreateCompatibleDC(nullptr);
        const HGDIOBJ oldFont = ::SelectObject(dc, (HFONT)::SendMessage(dlg.Handle(), WM_GETFONT, 0, 0));
        for (size_t i = 0; i < controls.size(); ++i) {
            const Control& a = controls[i];
            EXPECT_TRUE(Inside(a.rect, client))
                << "control " << a.id << " \"" << a.text << "\" at " << Describe(a.rect) << " leaves the dialog";
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const Control& b = controls[j];
                if (!Overlap(a.rect, b.rect) || ShownInTurn(tmpl->id, a.id, b.id))
                    continue;
                if ((IsGroupBox(a) && Inside(b.rect, a.rect)) || (IsGroupBox(b) && Inside(a.rect, b.rect)))
                    continue;
                ADD_FAILURE() << "control " << a.id << " \"" << a.text << "\" " << Describe(a.rect) << " overlaps "
                              << b.id << " \"" << b.text << "\" " << Describe(b.rect);
            }
            RECT place;
            UINT format = 0;
            if (!TextPlace(a, &place, &format))
                continue;
            ++checkedTexts;
            const SIZE need = Measure(dc, a.text, format, place.right);
            EXPECT_TRUE(need.cx <= place.right && need.cy <= place.bottom)
                << "\"" << a.text << "\" of control " << a.id << " needs " << need.cx << " x " << need.cy
                << " pixels, has " << place.right << " x " << place.bottom;
        }
        ::SelectObject(dc, oldFont);
        ::DeleteDC(dc);
    }
    EXPECT_GT(checkedTexts, 100);
}

} // namespace
