// The "SysHeader32" window class: the column header of a list view. A click on an
// item of an HDS_BUTTONS header sends HDN_ITEMCLICK when the button is released over
// it; dragging a divider resizes the item on its left (HDN_BEGINTRACK, HDN_TRACK and
// HDN_ITEMCHANGING / HDN_ITEMCHANGED on each step, HDN_ENDTRACK).
#include "platform/controls/CtlCommon.h"

#include <algorithm>

namespace ctl {

namespace {

// One column of the header. Width is in pixels and is clamped to zero or more wherever it is set
// here. Text, image and bitmap are drawn according to fmt.
struct HeaderItem {
    std::string text;
    int width = 0;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    int image = 0;
    HBITMAP bitmap = nullptr;
};

// Per-window state. offset is a horizontal scroll in pixels, subtracted from every item's x.
// pressed is the button item held down (-1 for none), and pressedInside says whether the pointer
// is still over it. tracking is the item whose width is being dragged (-1 for none). The two
// trackStart fields are captured at button-down.
struct HeaderState {
    std::vector<HeaderItem> items;
    HIMAGELIST images = nullptr;
    int offset = 0;
    int pressed = -1;
    bool pressedInside = false;
    int tracking = -1;
    int trackStartX = 0;
    int trackStartWidth = 0;
};

States<HeaderState> g_states;
// Half-width in pixels of the divider hit zone on each side of an item's right edge, so the zone
// is 9 pixels wide including the edge itself.
constexpr int kDivider = 4;

int Count(const HeaderState& s) { return (int)s.items.size(); }
bool Valid(const HeaderState& s, int i) { return i >= 0 && i < Count(s); }

// Sums the widths of the items before i, starting from -offset. Example: widths 100 and 50 with
// offset 30 give item 1 the span 70..120. An index past the end yields a zero-width rect at the
// end of all items. The height is always the client height.
RECT ItemRect(HWND h, const HeaderState& s, int i)
{
    int x = -s.offset;
    for (int k = 0; k < i && k < Count(s); ++k)
        x += s.items[(size_t)k].width;
    const RECT c = Client(h);
    return RECT{x, 0, x + (Valid(s, i) ? s.items[(size_t)i].width : 0), c.bottom};
}

// The item under x, and whether x is on the divider at its right edge.
int HitTest(HWND h, const HeaderState& s, POINT p, bool* divider)
{
    *divider = false;
    // The last of several dividers at one place wins, so a column dragged to zero width can be widened again.
    for (int i = Count(s) - 1; i >= 0; --i) {
        // Each divider zone reaches kDivider pixels on both sides of the right edge. Example: a
        // 100-wide item at x 0 catches clicks at x 96 through 104, before the item test below
        // runs.
        const RECT r = ItemRect(h, s, i);
        if (p.x >= r.right - kDivider && p.x <= r.right + kDivider) {
            *divider = true;
            return i;
        }
    }
    // Left edges are inclusive and right edges exclusive, so a zero-width item never matches here.
    for (int i = 0; i < Count(s); ++i) {
        const RECT r = ItemRect(h, s, i);
        if (p.x >= r.left && p.x < r.right)
            return i;
    }
    return -1;
}

// Returns the parent's result. Callers treat a nonzero result to HDN_ITEMCHANGING, HDN_BEGINTRACK
// or HDN_TRACK as a refusal.
LRESULT SendHeaderNotify(HWND h, UINT code, int item, int button, HDITEM* pitem)
{
    NMHEADER nm{};
    nm.iItem = item;
    nm.iButton = button;
    nm.pitem = pitem;
    return Notify(h, &nm.hdr, code);
}

// Applies `in` to item i, telling the parent before and after; FALSE when it refused.
BOOL SetItem(HWND h, HeaderState& s, int i, const HDITEM& in)
{
    // Validity is checked again after HDN_ITEMCHANGING because the parent's handler can destroy
    // the window or remove items.
    if (!Valid(s, i))
        return FALSE;
    // The parent is shown a copy. The values applied below come from `in`, so edits the parent
    // makes to the copy have no effect on the item.
    HDITEM copy = in;
    if (SendHeaderNotify(h, HDN_ITEMCHANGING, i, 0, &copy))
        return FALSE;
    if (!::IsWindow(h) || !Valid(s, i))
        return FALSE;
    HeaderItem& it = s.items[(size_t)i];
    if (in.mask & HDI_WIDTH)
        it.width = std::max(0, in.cxy);
    // A callback text pointer leaves the stored text unchanged, and a null pointer clears it.
    if ((in.mask & HDI_TEXT) && in.pszText != LPSTR_TEXTCALLBACK)
        it.text = in.pszText ? in.pszText : "";
    if (in.mask & HDI_FORMAT)
        it.fmt = in.fmt;
    if (in.mask & HDI_LPARAM)
        it.lParam = in.lParam;
    if (in.mask & HDI_IMAGE)
        it.image = in.iImage;
    if (in.mask & HDI_BITMAP)
        it.bitmap = in.hbm;
    ::InvalidateRect(h, nullptr, TRUE);
    // The result of HDN_ITEMCHANGED is ignored; the change is already applied.
    SendHeaderNotify(h, HDN_ITEMCHANGED, i, 0, &copy);
    return TRUE;
}

void Paint(HWND h, HDC dc, HeaderState& s)
{
    const RECT client = Client(h);
    FillSolid(dc, client, SysColor(COLOR_BTNFACE));
    ::SelectObject(dc, Font(h));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, SysColor(LooksEnabled(h) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // Tracks the right edge of the last item, so the area after all items can be filled at the
    // end.
    int right = -s.offset;
    for (int i = 0; i < Count(s); ++i) {
        RECT r = ItemRect(h, s, i);
        right = r.right;
        // Skips items that lie wholly left or right of the client area, and zero-width items.
        if (r.right <= client.left || r.left >= client.right || r.right <= r.left)
            continue;
        const HeaderItem& it = s.items[(size_t)i];
        // The item looks pushed only while the pointer is still over the pressed item, so dragging
        // off it pops it back up.
        const bool down = s.pressed == i && s.pressedInside;
        RECT frame = r;
        ::DrawEdge(dc, &frame, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_SOFT | BF_ADJUST);
        // Leaves 4 pixels of padding inside the edge. A pushed item's content shifts by one pixel
        // right and down.
        RECT content{frame.left + 4, frame.top, frame.right - 4, frame.bottom};
        if (down)
            ::OffsetRect(&content, 1, 1);
        int imgW = 0, imgH = 0;
        // An image is drawn only when the format asks for one, a list is set, the index is within
        // the list, and its icon size can be read.
        const bool image = (it.fmt & HDF_IMAGE) && s.images && it.image >= 0 &&
                           it.image < ImageList_GetImageCount(s.images) &&
                           ImageList_GetIconSize(s.images, &imgW, &imgH);
        const int save = ::SaveDC(dc);
        ::IntersectClipRect(dc, frame.left, frame.top, frame.right, frame.bottom);
        if (image) {
            const int y = content.top + (Height(content) - imgH) / 2;
            if (it.fmt & HDF_BITMAP_ON_RIGHT) {
                const std::string& t = it.text;
                const SIZE ext = TextExtent(Font(h), t);
                // Places the image 6 pixels after the text but never so far that it spills past
                // the content. Example: content 100 wide, text 40, image 16 gives x = left +
                // min(46, 84) = left + 46. The text is then clipped to end 2 pixels before the
                // image.
                int x = content.left + std::min<int>(ext.cx + 6, std::max(0, Width(content) - imgW));
                if ((it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
                    x = content.right - imgW;
                ImageList_Draw(s.images, it.image, dc, x, y, ILD_TRANSPARENT);
                if ((it.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT)
                    content.right -= imgW + 6;
                else
                    content.right = std::min<LONG>(content.right, x - 2);
            } else {
                ImageList_Draw(s.images, it.image, dc, content.left, y, ILD_TRANSPARENT);
                // A left image pushes the text right by its width plus a 4-pixel gap.
                content.left += imgW + 4;
            }
        }
        if (!it.text.empty()) {
            UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
            switch (it.fmt & HDF_JUSTIFYMASK) {
            case HDF_RIGHT: format |= DT_RIGHT; break;
            case HDF_CENTER: format |= DT_CENTER; break;
            default: break;
            }
            ::DrawText(dc, it.text.c_str(), (int)it.text.size(), &content, format);
        }
        ::RestoreDC(dc, save);
    }
    // Space right of the last item is drawn as one raised empty box. It starts no further left
    // than the client edge when items are scrolled off.
    if (right < client.right) {
        RECT rest{std::max<LONG>(right, client.left), client.top, client.right, client.bottom};
        ::DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
}

LRESULT CALLBACK HeaderProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<HeaderState> sp = g_states.ForMessage(h, message);
    if (!sp || message == WM_NCDESTROY)
        return ::DefWindowProc(h, message, wParam, lParam);
    HeaderState& s = *sp;
    switch (message) {
    // Erasing is skipped because Paint fills the whole client area itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return PaintMessage(h, wParam, [&](HDC dc) { Paint(h, dc, s); });
    case WM_ENABLE:
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_SETCURSOR: {
        POINT p;
        ::GetCursorPos(&p);
        ::ScreenToClient(h, &p);
        bool divider = false;
        // Shows the resize cursor over any divider and throughout a drag, even once the pointer
        // leaves the divider.
        if ((SHORT)LOWORD(lParam) == HTCLIENT && ((HitTest(h, s, p, &divider) >= 0 && divider) || s.tracking >= 0)) {
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        return SetCursorMessage(h, wParam, lParam, IDC_ARROW);
    }
    case WM_LBUTTONDOWN: {
        const POINT p = PointOf(lParam);
        bool divider = false;
        const int i = HitTest(h, s, p, &divider);
        if (i < 0)
            return 0;
        if (divider) {
            // The parent can refuse the drag, and its handler may destroy the window, so both are
            // checked before capture is taken.
            if (SendHeaderNotify(h, HDN_BEGINTRACK, i, 0, nullptr) || !::IsWindow(h))
                return 0;
            s.tracking = i;
            s.trackStartX = p.x;
            // The width during the drag is always computed from these starting values, not from
            // the previous step, so rounding never accumulates.
            s.trackStartWidth = s.items[(size_t)i].width;
            ::SetCapture(h);
        } else if (Style(h) & HDS_BUTTONS) {
            s.pressed = i;
            s.pressedInside = true;
            ::SetCapture(h);
            ::InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        const POINT p = PointOf(lParam);
        if (s.tracking >= 0 && ::GetCapture() == h) {
            HDITEM item{};
            item.mask = HDI_WIDTH;
            // Example: start width 80 at x 200, pointer now at 170, gives a width of 50. Pointer
            // at 110 gives -10, clamped to 0.
            item.cxy = std::max(0, s.trackStartWidth + (int)(p.x - s.trackStartX));
            // A refused HDN_TRACK skips only this step. The drag continues, and SetItem still lets
            // the parent refuse the change through HDN_ITEMCHANGING.
            if (!SendHeaderNotify(h, HDN_TRACK, s.tracking, 0, &item) && ::IsWindow(h))
                SetItem(h, s, s.tracking, item);
        } else if (s.pressed >= 0) {
            const bool inside = Contains(ItemRect(h, s, s.pressed), p);
            if (inside != s.pressedInside) {
                s.pressedInside = inside;
                ::InvalidateRect(h, nullptr, FALSE);
            }
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        if (s.tracking >= 0) {
            const int i = s.tracking;
            // Cleared before the capture is released, so the WM_CAPTURECHANGED that release sends
            // finds no drag to cancel.
            s.tracking = -1;
            if (::GetCapture() == h)
                ::ReleaseCapture();
            HDITEM item{};
            item.mask = HDI_WIDTH;
            // Reports the final width. The item may have been removed during the drag, in which
            // case 0 is sent.
            item.cxy = Valid(s, i) ? s.items[(size_t)i].width : 0;
            SendHeaderNotify(h, HDN_ENDTRACK, i, 0, &item);
            return 0;
        }
        if (s.pressed >= 0) {
            const int i = s.pressed;
            // A click counts only when the button is released over the same item that was pressed.
            const bool click = Contains(ItemRect(h, s, i), PointOf(lParam));
            s.pressed = -1;
            if (::GetCapture() == h)
                ::ReleaseCapture();
            ::InvalidateRect(h, nullptr, FALSE);
            if (click && ::IsWindow(h))
                SendHeaderNotify(h, HDN_ITEMCLICK, i, 0, nullptr);
        }
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        bool divider = false;
        const int i = HitTest(h, s, PointOf(lParam), &divider);
        if (i >= 0)
            SendHeaderNotify(h, divider ? HDN_DIVIDERDBLCLICK : HDN_ITEMDBLCLICK, i, 0, nullptr);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Capture taken by another window, or released elsewhere, cancels a press or drag
        // silently. No HDN_ITEMCLICK or HDN_ENDTRACK is sent.
        if ((HWND)lParam != h && (s.pressed >= 0 || s.tracking >= 0)) {
            s.pressed = s.tracking = -1;
            ::InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    case HDM_GETITEMCOUNT:
        return Count(s);
    case HDM_INSERTITEM: {
        const HDITEM* in = reinterpret_cast<const HDITEM*>(lParam);
        if (!in)
            return -1;
        // An index past the end appends and a negative one inserts first. The returned value is
        // the position actually used.
        int i = std::clamp((int)wParam, 0, Count(s));
        HeaderItem it;
        if (in->mask & HDI_WIDTH)
            it.width = std::max(0, in->cxy);
        // Null or callback text leaves the new item's text empty.
        if ((in->mask & HDI_TEXT) && in->pszText && in->pszText != LPSTR_TEXTCALLBACK)
            it.text = in->pszText;
        if (in->mask & HDI_FORMAT)
            it.fmt = in->fmt;
        if (in->mask & HDI_LPARAM)
            it.lParam = in->lParam;
        if (in->mask & HDI_IMAGE)
            it.image = in->iImage;
        if (in->mask & HDI_BITMAP)
            it.bitmap = in->hbm;
        s.items.insert(s.items.begin() + i, it);
        ::InvalidateRect(h, nullptr, TRUE);
        return i;
    }
    case HDM_DELETEITEM:
        if (!Valid(s, (int)wParam))
            return FALSE;
        s.items.erase(s.items.begin() + (int)wParam);
        ::InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case HDM_GETITEM: {
        HDITEM* out = reinterpret_cast<HDITEM*>(lParam);
        const int i = (int)wParam;
        if (!out || !Valid(s, i))
            return FALSE;
        const HeaderItem& it = s.items[(size_t)i];
        if (out->mask & HDI_WIDTH)
            out->cxy = it.width;
        if ((out->mask & HDI_TEXT) && out->pszText)
            CopyText(it.text, out->pszText, out->cchTextMax);
        if (out->mask & HDI_FORMAT)
            out->fmt = it.fmt;
        if (out->mask & HDI_LPARAM)
            out->lParam = it.lParam;
        if (out->mask & HDI_IMAGE)
            out->iImage = it.image;
        if (out->mask & HDI_BITMAP)
            out->hbm = it.bitmap;
        // There is no separate display order, so the order reported is the item's index.
        if (out->mask & HDI_ORDER)
            out->iOrder = i;
        return TRUE;
    }
    case HDM_SETITEM: {
        const HDITEM* in = reinterpret_cast<const HDITEM*>(lParam);
        return in ? SetItem(h, s, (int)wParam, *in) : FALSE;
    }
    case HDM_GETITEMRECT: {
        RECT* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !Valid(s, (int)wParam))
            return FALSE;
        *r = ItemRect(h, s, (int)wParam);
        return TRUE;
    }
    // Returns the previous list. The new list is used by Paint from the next repaint on.
    case HDM_SETIMAGELIST: {
        HIMAGELIST old = s.images;
        s.images = reinterpret_cast<HIMAGELIST>(lParam);
        ::InvalidateRect(h, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s.images);
    case HDM_LAYOUT: {
        HDLAYOUT* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (!layout || !layout->prc || !layout->pwpos)
            return FALSE;
        // The header is one font height plus 6 pixels tall, or 0 when hidden. Example: a 13-pixel
        // font gives 19. The window is placed at the top of the given rect, and the rect's top
        // moves down by that height for the caller's next control.
        const int height = (Style(h) & HDS_HIDDEN) ? 0 : FontMetrics(Font(h)).height + 6;
        RECT* rc = layout->prc;
        *layout->pwpos = WINDOWPOS{h, nullptr, rc->left, rc->top, rc->right - rc->left, height,
                                   SWP_NOZORDER | SWP_NOACTIVATE};
        rc->top += height;
        return TRUE;
    }
    case HDM_HITTEST: {
        HDHITTESTINFO* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        bool divider = false;
        info->iItem = HitTest(h, s, info->pt, &divider);
        // Points on a divider report HHT_ONDIVIDER even if they fall inside the next item.
        info->flags = info->iItem < 0 ? HHT_NOWHERE : divider ? HHT_ONDIVIDER : HHT_ONHEADER;
        return info->iItem;
    }
    // Sets the horizontal scroll used by ItemRect and hit testing. It repaints only when the value
    // changes.
    case HDP_SETOFFSET:
        if (s.offset != (int)wParam) {
            s.offset = (int)wParam;
            ::InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    default:
        return ::DefWindowProc(h, message, wParam, lParam);
    }
}

} // namespace

void RegisterHeader() { RegisterSurfaceClass(WC_HEADER, HeaderProc); }

} // namespace ctl
