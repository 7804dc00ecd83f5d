// The "Button" window class.
#include "platform/controls/CtlCommon.h"

namespace ctl {

namespace {

// Per-window state; ButtonProc holds it as a shared_ptr for the whole message, so it stays alive
// even if a handler destroys the window.
struct ButtonState {
    // BM_SETCHECK keeps this at BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
    UINT check = BST_UNCHECKED;
    bool pushed = false;   // drawn pressed
    bool tracking = false; // the left button went down on it and it holds the capture
    // Space went down on the button, and no key-up or loss of focus has ended that press yet.
    bool spaceDown = false;
};

States<ButtonState> g_states;

DWORD TypeOf(HWND h) { return Style(h) & BS_TYPEMASK; }

bool IsCheckType(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadioType(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }
bool IsThreeState(DWORD t) { return t == BS_3STATE || t == BS_AUTO3STATE; }

// Where a group box's title sits on its top edge (empty without a title). The
// box is shaped to its frame and this: the rest of the title's band is the
// parent's, which the box never paints.
RECT GroupTitleRect(HWND h)
{
    const std::string text = Text(h);
    if (text.empty())
        return RECT{};
    const RECT rc = Client(h);
    const HFONT font = Font(h);
    const SIZE ext = TextExtent(font, text);
    // The title starts 8 px in and is the text width plus 4 px wide, clipped 2 px short of the
    // right edge; it is as high as the font. Example: client 0..100 and text 60 wide give left 8
    // and right min(72, 98) = 72.
    return RECT{rc.left + 8, rc.top, std::min<LONG>(rc.left + 8 + ext.cx + 4, rc.right - 2),
                rc.top + FontMetrics(font).height};
}

void UpdateRegion(HWND h)
{
    // Only group boxes are shaped. Every other type drops its region, which matters after
    // BM_SETSTYLE changes the type.
    if (TypeOf(h) != BS_GROUPBOX) {
        ::SetWindowRgn(h, nullptr, FALSE);
        return;
    }
    const RECT rc = Client(h);
    const Metrics m = FontMetrics(Font(h));
    RECT frame = rc;
    // The frame's top line runs through the middle of the title's font height, the same as in
    // Paint.
    frame.top += m.height / 2;
    const RECT title = GroupTitleRect(h);
    SetFrameRegion(h, frame, 2, &title);
}

ULONG_PTR OwnerState(HWND h, const ButtonState& s)
{
    UINT state = 0;
    if (s.pushed)
        state |= ODS_SELECTED;
    if (HasFocus(h))
        state |= ODS_FOCUS;
    if (!LooksEnabled(h))
        state |= ODS_DISABLED;
    return state;
}

void DrawOwner(HWND h, HDC dc, UINT action, const ButtonState& s)
{
    SendDrawItem(h, ODT_BUTTON, 0, action, (UINT)OwnerState(h, s), dc, Client(h), 0);
}

// Text placement of the BS_LEFT ... BS_VCENTER bits, with a default for the button kind.
UINT TextFormat(DWORD style, UINT defaultHorz)
{
    UINT format = 0;
    // BS_CENTER is the BS_LEFT and BS_RIGHT bits together, so this mask tells all four cases
    // apart; zero takes the default for the button kind.
    switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= defaultHorz; break;
    }
    // Word-wrapped text ignores the vertical bits, because DrawText places text vertically only
    // for single lines.
    if (style & BS_MULTILINE) {
        format |= DT_WORDBREAK;
    } else {
        format |= DT_SINGLELINE;
        switch (style & BS_VCENTER) {
        case BS_TOP: format |= DT_TOP; break;
        case BS_BOTTOM: format |= DT_BOTTOM; break;
        default: format |= DT_VCENTER; break;
        }
    }
    return format;
}

void DrawLabel(HWND h, HDC dc, RECT rc, UINT format, bool focusRect)
{
    const std::string text = Text(h);
    ::SelectObject(dc, Font(h));
    ::SetBkMode(dc, TRANSPARENT);
    if (!LooksEnabled(h))
        ::SetTextColor(dc, SysColor(COLOR_GRAYTEXT));
    if (!text.empty())
        ::DrawText(dc, text.c_str(), (int)text.size(), &rc, format);
    if (focusRect && !text.empty()) {
        RECT calc = rc;
        ::DrawText(dc, text.c_str(), (int)text.size(), &calc, format | DT_CALCRECT);
        // DT_CALCRECT keeps the top left; place the box as the text was placed.
        const int w = Width(calc), hgt = Height(calc);
        RECT box = calc;
        // Example: rc 0..100 wide and text 40 wide, centred, give box.left = 0 + 60/2 = 30 and
        // right 70. The box then grows by one pixel and is clipped to rc.
        if (format & DT_CENTER)
            box.left = rc.left + (Width(rc) - w) / 2;
        else if (format & DT_RIGHT)
            box.left = rc.right - w;
        // Multi-line and top-aligned text keep the top that DT_CALCRECT returned.
        if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
            box.top = rc.top + (Height(rc) - hgt) / 2;
        else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
            box.top = rc.bottom - hgt;
        box.right = box.left + w;
        box.bottom = box.top + hgt;
        ::InflateRect(&box, 1, 1);
        ::IntersectRect(&box, &box, &rc);
        ::DrawFocusRect(dc, &box);
    }
}

void Paint(HWND h, HDC dc, const ButtonState& s)
{
    const DWORD style = Style(h);
    const DWORD type = style & BS_TYPEMASK;
    const RECT rc = Client(h);
    // The parent paints owner-drawn buttons through WM_DRAWITEM.
    if (type == BS_OWNERDRAW) {
        DrawOwner(h, dc, ODA_DRAWENTIRE, s);
        return;
    }
    const bool focus = HasFocus(h);
    // Only the frame and the title are painted; the window region leaves the rest to the parent.
    if (type == BS_GROUPBOX) {
        HBRUSH brush = CtlColor(h, dc, WM_CTLCOLORSTATIC);
        const HFONT font = Font(h);
        const Metrics m = FontMetrics(font);
        RECT frame = rc;
        frame.top += m.height / 2;
        ::DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        RECT label = GroupTitleRect(h);
        if (Width(label) > 0 && Height(label) > 0) {
            ::FillRect(dc, &label, brush);
            label.left += 2;
            DrawLabel(h, dc, label, DT_LEFT | DT_SINGLELINE | DT_TOP, false);
        }
        return;
    }
    if (IsCheckType(type) || IsRadioType(type)) {
        HBRUSH brush = CtlColor(h, dc, WM_CTLCOLORSTATIC);
        ::FillRect(dc, &rc, brush);
        // Check and radio glyphs are a fixed 13 px square.
        const int box = 13;
        const bool leftText = (style & BS_LEFTTEXT) != 0;
        RECT boxRect;
        boxRect.left = leftText ? rc.right - box : rc.left;
        boxRect.right = boxRect.left + box;
        switch (style & BS_VCENTER) {
        case BS_TOP: boxRect.top = rc.top; break;
        case BS_BOTTOM: boxRect.top = rc.bottom - box; break;
        default: boxRect.top = rc.top + (Height(rc) - box) / 2; break;
        }
        boxRect.bottom = boxRect.top + box;
        UINT state = IsRadioType(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
        if (s.check == BST_CHECKED)
            state |= DFCS_CHECKED;
        else if (s.check == BST_INDETERMINATE && IsThreeState(type))
            state |= DFCS_BUTTON3STATE | DFCS_CHECKED;
        if (s.pushed)
            state |= DFCS_PUSHED;
        if (!LooksEnabled(h))
            state |= DFCS_INACTIVE;
        if (style & BS_FLAT)
            state |= DFCS_FLAT;
        ::DrawFrameControl(dc, &boxRect, DFC_BUTTON, state);
        RECT textRect = rc;
        // Leaves a 4 px gap between the glyph and the text.
        if (leftText)
            textRect.right = boxRect.left - 4;
        else
            textRect.left = boxRect.right + 4;
        DrawLabel(h, dc, textRect, TextFormat(style, leftText ? DT_RIGHT : DT_LEFT), focus);
        return;
    }
    // Push buttons.
    CtlColor(h, dc, WM_CTLCOLORBTN);
    RECT r = rc;
    // A default push button gets a one-pixel frame, and its face shrinks inside that frame.
    if (type == BS_DEFPUSHBUTTON) {
        ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOWFRAME));
        ::InflateRect(&r, -1, -1);
    }
    UINT state = DFCS_BUTTONPUSH;
    // A BS_PUSHLIKE button shows its checked state as held down.
    if (s.pushed || (s.check == BST_CHECKED && (style & BS_PUSHLIKE)))
        state |= DFCS_PUSHED;
    if (!LooksEnabled(h))
        state |= DFCS_INACTIVE;
    if (style & BS_FLAT)
        state |= DFCS_FLAT;
    RECT face = r;
    ::DrawFrameControl(dc, &face, DFC_BUTTON, state);
    RECT textRect = r;
    ::InflateRect(&textRect, -3, -2);
    // The text shifts one pixel down and right when pressed, to match the face.
    if (state & DFCS_PUSHED)
        ::OffsetRect(&textRect, 1, 1);
    ::SetTextColor(dc, SysColor(COLOR_BTNTEXT));
    // DrawLabel replaces the COLOR_BTNTEXT just set with grey when the button looks disabled.
    DrawLabel(h, dc, textRect, TextFormat(style, DT_CENTER), false);
    if (focus) {
        RECT f = r;
        ::InflateRect(&f, -3, -3);
        ::DrawFocusRect(dc, &f);
    }
}

// Owner-drawn buttons are redrawn at once, with an action that says what changed. Other types are
// invalidated without erase and repaint in full.
void Redraw(HWND h, const std::shared_ptr<ButtonState>& s, UINT action)
{
    if (TypeOf(h) == BS_OWNERDRAW) {
        // A hidden owner-drawn button gets no WM_DRAWITEM.
        if (!::IsWindowVisible(h))
            return;
        ClientDCScope dc(h);
        if (dc.dc())
            DrawOwner(h, dc.dc(), action, *s);
        return;
    }
    ::InvalidateRect(h, nullptr, FALSE);
}

void SetPushed(HWND h, const std::shared_ptr<ButtonState>& s, bool pushed)
{
    // Only a change redraws, so repeated mouse moves inside the button cost nothing.
    if (s->pushed == pushed)
        return;
    s->pushed = pushed;
    Redraw(h, s, ODA_SELECT);
}

// The first window of the radio group that holds h: back to a sibling with WS_GROUP.
HWND GroupStart(HWND h)
{
    HWND start = h;
    // Walks back until a WS_GROUP sibling is found; if none is, the first sibling starts the
    // group.
    while (!(Style(start) & WS_GROUP)) {
        HWND prev = ::GetWindow(start, GW_HWNDPREV);
        if (!prev)
            break;
        start = prev;
    }
    return start;
}

// Checks h, then unchecks every other auto radio button from the group start up to the next
// WS_GROUP sibling. Plain BS_RADIOBUTTON siblings are left unchanged.
void CheckAutoRadio(HWND h)
{
    ::SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
    HWND start = GroupStart(h);
    for (HWND c = start; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (c != start && (Style(c) & WS_GROUP))
            break;
        if (c == h)
            continue;
        // Asking WM_GETDLGCODE first keeps windows of other classes, whose style bits may look
        // like BS_AUTORADIOBUTTON, from receiving BM_SETCHECK.
        const UINT code = (UINT)::SendMessage(c, WM_GETDLGCODE, 0, 0);
        if ((code & DLGC_RADIOBUTTON) && (Style(c) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
            ::SendMessage(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void Click(HWND h, const std::shared_ptr<ButtonState>& s)
{
    switch (TypeOf(h)) {
    case BS_AUTOCHECKBOX:
        ::SendMessage(h, BM_SETCHECK, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        ::SendMessage(h, BM_SETCHECK, (s->check + 1) % 3, 0);
        break;
    case BS_AUTORADIOBUTTON:
        CheckAutoRadio(h);
        break;
    default:
        break;
    }
    // The check messages may run code that destroys h, so the notification is sent only if h still
    // exists.
    if (::IsWindow(h))
        Command(h, BN_CLICKED);
}

// Tells dialog navigation what kind of control this is: a default or non-default push button, a
// radio button for arrow-key groups, or a static for group boxes.
UINT DialogCode(HWND h)
{
    switch (TypeOf(h)) {
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

LRESULT CALLBACK ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ButtonState> s = g_states.ForMessage(h, message);
    if (!s || message == WM_NCDESTROY)
        return ::DefWindowProc(h, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        UpdateRegion(h);
        return 0;
    case WM_SIZE:
        UpdateRegion(h);
        return 0;
    case WM_SETFONT: {
        const LRESULT r = ::DefWindowProc(h, message, wParam, lParam);
        UpdateRegion(h);
        return r;
    }
    case WM_NCHITTEST:
        // Group boxes pass hits to the windows beneath them, so controls inside the frame get the
        // mouse.
        if (TypeOf(h) == BS_GROUPBOX)
            return HTTRANSPARENT;
        return ::DefWindowProc(h, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DialogCode(h);
    case WM_SETTEXT: {
        const LRESULT r = ::DefWindowProc(h, message, wParam, lParam);
        UpdateRegion(h); // a group box's title changes its shape
        ::InvalidateRect(h, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        ::InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_ERASEBKGND:
        // Erasing is skipped; Paint fills its own background.
        return 1;
    case WM_PAINT:
        return PaintMessage(h, wParam, [&](HDC dc) { Paint(h, dc, *s); });
    case WM_SETFOCUS:
        Redraw(h, s, ODA_FOCUS);
        if (Style(h) & BS_NOTIFY)
            Command(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Losing focus ends any keyboard or mouse press without a click.
        s->spaceDown = false;
        if (s->tracking) {
            s->tracking = false;
            if (::GetCapture() == h)
                ::ReleaseCapture();
        }
        // Set directly rather than through SetPushed, so the focus redraw below runs only once.
        s->pushed = false;
        Redraw(h, s, ODA_FOCUS);
        if (::IsWindow(h) && (Style(h) & BS_NOTIFY))
            Command(h, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDBLCLK: {
        const DWORD type = TypeOf(h);
        // These types report a double click. Other types treat it as a second button-down, so a
        // fast double click gives two clicks.
        if (IsRadioType(type) || type == BS_OWNERDRAW || type == BS_USERBUTTON || (Style(h) & BS_NOTIFY)) {
            Command(h, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    }
    case WM_LBUTTONDOWN:
        if (TypeOf(h) == BS_GROUPBOX)
            return 0;
        // Taking focus may run handlers elsewhere that destroy the button.
        if (::GetFocus() != h)
            ::SetFocus(h);
        if (!::IsWindow(h))
            return 0;
        // The capture keeps mouse moves and the button-up coming here after the pointer leaves.
        s->tracking = true;
        ::SetCapture(h);
        SetPushed(h, s, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking && ::GetCapture() == h)
            SetPushed(h, s, Contains(Client(h), PointOf(lParam)));
        return 0;
    case WM_LBUTTONUP: {
        if (!s->tracking)
            return 0;
        s->tracking = false;
        // A click needs the release to happen inside the client area; a release outside does
        // nothing.
        const bool click = s->pushed && Contains(Client(h), PointOf(lParam));
        if (::GetCapture() == h)
            ::ReleaseCapture();
        SetPushed(h, s, false);
        if (click && ::IsWindow(h))
            Click(h, s);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture (lParam is the new owner), so the press is cancelled
        // without a click.
        if (s->tracking && (HWND)lParam != h) {
            s->tracking = false;
            SetPushed(h, s, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && TypeOf(h) != BS_GROUPBOX) {
            // Bit 30 is the previous key state. An auto-repeat during a press already under way
            // changes nothing; a repeat with no press under way starts one.
            if (!(lParam & (1 << 30)) || !s->spaceDown) {
                s->spaceDown = true;
                SetPushed(h, s, true);
            }
            return 0;
        }
        return ::DefWindowProc(h, message, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE && s->spaceDown) {
            s->spaceDown = false;
            const bool click = s->pushed;
            SetPushed(h, s, false);
            if (click && ::IsWindow(h))
                Click(h, s);
            return 0;
        }
        return ::DefWindowProc(h, message, wParam, lParam);
    case WM_CHAR:
        // Swallows the space character, which the key handlers already turned into a press.
        if (wParam == ' ')
            return 0;
        return ::DefWindowProc(h, message, wParam, lParam);
    case BM_GETCHECK:
        // A BS_PUSHLIKE button of a push type accepts BM_SETCHECK but still reports unchecked
        // here.
        return IsCheckType(TypeOf(h)) || IsRadioType(TypeOf(h)) ? s->check : BST_UNCHECKED;
    case BM_SETCHECK: {
        const DWORD type = TypeOf(h);
        if (!IsCheckType(type) && !IsRadioType(type) && !(Style(h) & BS_PUSHLIKE))
            return 0;
        UINT check = (UINT)wParam;
        // Example: 2 on a plain check box becomes 1, and any value above 2 also becomes 1.
        if (check == BST_INDETERMINATE && !IsThreeState(type))
            check = BST_CHECKED;
        else if (check > BST_INDETERMINATE)
            check = BST_CHECKED;
        if (IsRadioType(type)) {
            // A checked radio button is where Tab enters its group.
            SetStyleBits(h, WS_TABSTOP, check == BST_CHECKED);
        }
        if (check != s->check) {
            s->check = check;
            ::InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    }
    case BM_GETSTATE: {
        UINT state = s->check;
        if (s->pushed)
            state |= BST_PUSHED;
        if (HasFocus(h))
            state |= BST_FOCUS;
        return state;
    }
    case BM_SETSTATE:
        SetPushed(h, s, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        // Replaces only the type bits; the other bits of wParam are dropped.
        const DWORD style = (Style(h) & ~(DWORD)BS_TYPEMASK) | ((DWORD)wParam & BS_TYPEMASK);
        ::SetWindowLongPtr(h, GWL_STYLE, (LONG_PTR)(LONG)style);
        UpdateRegion(h);
        // A non-zero LOWORD(lParam) asks for a repaint.
        if (LOWORD(lParam))
            ::InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // Press and release at client point (0,0); WM_LBUTTONUP counts it as a click only if that
        // point is inside the client area. Group boxes ignore the press.
        if (!Enabled(h))
            return 0;
        ::SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        if (::IsWindow(h))
            ::SendMessage(h, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_GETIMAGE:
    case BM_SETIMAGE:
        return 0; // images on buttons are not drawn
    case WM_SETCURSOR:
        return SetCursorMessage(h, wParam, lParam, IDC_ARROW);
    default:
        return ::DefWindowProc(h, message, wParam, lParam);
    }
}

} // namespace

// Registers ButtonProc under WC_BUTTON, which must happen before any button window is created.
void RegisterButton() { RegisterSurfaceClass(WC_BUTTON, ButtonProc); }

} // namespace ctl
