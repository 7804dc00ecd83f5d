// Labels: the stored record, drawing with the font block, the box drawn last,
// moving by pixels and saving only the label columns that changed.
#include "core/MapLabel.h"

#include "core/MapStyle.h"
#include "core/Measure.h"
#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "platform/base/DeviceCoordinates.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"

#include <sqlite3.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

// ---------------------------------------------------------------- font block
void MapLabelFontBlock::Write(BYTE* p) const
{
    using namespace MapRecord;
    // The block's byte layout: the LOGFONTW takes the first 92 bytes and the six 32-bit fields
    // follow at 92 to 112, ending at 116, which is kSize. The caller passes a pointer already past
    // the anchor.
    PutLogFontW(p, font);
    PutDword(p + 92, textColor);
    PutDword(p + 96, backColor);
    PutDword(p + 100, (DWORD)background);
    PutDword(p + 104, (DWORD)line);
    PutDword(p + 108, lineColor);
    PutDword(p + 112, reserved);
}

// Mirrors Write offset by offset. The switches are read back as signed LONGs, so a stored value
// other than 0 or 1 is kept as it is.
void MapLabelFontBlock::Read(const BYTE* p)
{
    using namespace MapRecord;
    GetLogFontW(p, font);
    textColor = GetDword(p + 92);
    backColor = GetDword(p + 96);
    background = (LONG)GetDword(p + 100);
    line = (LONG)GetDword(p + 104);
    lineColor = GetDword(p + 108);
    reserved = GetDword(p + 112);
}

// Each setting is compared on its own. For example, a layer-wide change of text colour when a
// label was turned to 450 tenths: only textColor differs between before and after, so the target
// gets the new colour and keeps its own rotation.
void MapLabelFontBlock::TakeChanges(const MapLabelFontBlock& before, const MapLabelFontBlock& after,
                                    MapLabelFontBlock& target)
{
    const auto take = [](const auto& was, const auto& now, auto& into) {
        if (!(was == now))
            into = now;
    };
    const LOGFONTW& b = before.font;
    const LOGFONTW& a = after.font;
    LOGFONTW& t = target.font;
    take(b.lfHeight, a.lfHeight, t.lfHeight);
    take(b.lfWidth, a.lfWidth, t.lfWidth);
    take(b.lfEscapement, a.lfEscapement, t.lfEscapement);
    take(b.lfOrientation, a.lfOrientation, t.lfOrientation);
    take(b.lfWeight, a.lfWeight, t.lfWeight);
    take(b.lfItalic, a.lfItalic, t.lfItalic);
    take(b.lfUnderline, a.lfUnderline, t.lfUnderline);
    take(b.lfStrikeOut, a.lfStrikeOut, t.lfStrikeOut);
    take(b.lfCharSet, a.lfCharSet, t.lfCharSet);
    take(b.lfOutPrecision, a.lfOutPrecision, t.lfOutPrecision);
    take(b.lfClipPrecision, a.lfClipPrecision, t.lfClipPrecision);
    take(b.lfQuality, a.lfQuality, t.lfQuality);
    take(b.lfPitchAndFamily, a.lfPitchAndFamily, t.lfPitchAndFamily);
    // The face name is compared and copied as the whole 32-character array, including any
    // characters after its terminator, so it counts as one setting.
    if (!std::equal(std::begin(b.lfFaceName), std::end(b.lfFaceName), std::begin(a.lfFaceName)))
        std::copy(std::begin(a.lfFaceName), std::end(a.lfFaceName), std::begin(t.lfFaceName));
    take(before.textColor, after.textColor, target.textColor);
    take(before.backColor, after.backColor, target.backColor);
    take(before.background, after.background, target.background);
    take(before.line, after.line, target.line);
    take(before.lineColor, after.lineColor, target.lineColor);
    take(before.reserved, after.reserved, target.reserved);
}

MapLabelFontBlock MapLabelFontBlock::Defaults()
{
    // Every object has a label: the block is made once, not once per label.
    static const MapLabelFontBlock defaults = [] {
        // b{} zeroes every member, so the escapement, the background and frame switches, lineColor
        // and reserved all start at 0.
        MapLabelFontBlock b{};
        b.font.lfHeight = 13;
        b.font.lfCharSet = DEFAULT_CHARSET;
        SetLogFontFaceName(b.font, "Arial");
        b.textColor = 0;
        b.backColor = 0xFFFFFF;
        return b;
    }();
    return defaults;
}

// ---------------------------------------------------------------- construction
CMapLabel::CMapLabel() : m_block(MapLabelFontBlock::Defaults()) {}

// Copies m_block directly rather than through SetFontBlock, so the copy's flags stay 0 and it is
// not marked modified.
CMapLabel::CMapLabel(const CMapLabel& other) : m_text(other.m_text), m_anchor(other.m_anchor), m_block(other.m_block)
{
}

void CMapLabel::TakeContent(const CMapLabel& other)
{
    if (this == &other)
        return;
    // The reset matches the member defaults that the copy constructor leaves in place. The flags
    // go to 0, so the selection and modified bits of this label are lost.
    std::fill(std::begin(m_corners), std::end(m_corners), POINT{0, 0});
    m_mapeID = -1;
    m_database = nullptr;
    m_text = other.m_text;
    m_anchor = other.m_anchor;
    m_block = other.m_block;
    m_deviceRect = RECT{};
    m_flags = 0;
}

std::unique_ptr<CMapLabel> CMapLabel::Clone() const
{
    // The setters mark the new label modified, but m_flags is copied afterwards and replaces those
    // bits. The clone ends up with exactly the source's flags, so this order must be kept.
    auto copy = std::make_unique<CMapLabel>();
    copy->m_mapeID = m_mapeID;
    copy->SetText(m_text);
    copy->SetAnchor(m_anchor);
    copy->SetFontBlock(m_block);
    copy->m_deviceRect = m_deviceRect;
    copy->m_database = m_database;
    copy->m_flags = m_flags;
    std::copy(std::begin(m_corners), std::end(m_corners), copy->m_corners);
    return copy;
}

// ---------------------------------------------------------------- record
void CMapLabel::WriteRecord(BYTE* record, VertexLayout layout) const
{
    // Anchor first, then the block at the anchor's size. The double layout puts the block at 132 -
    // 116 = 16, the float layout at 124 - 116 = 8.
    PutVertexRecord(record, m_anchor, layout);
    m_block.Write(record + VertexRecordSize(layout));
}

CMapLabel::Record CMapLabel::ToRecord() const
{
    Record r;
    WriteRecord(r.data());
    return r;
}

BOOL CMapLabel::ReadRecord(const void* data, int size, const CFloatPoint& labelPoint, VertexLayout layout)
{
    // Only the anchor is set on a missing or short record; the font block keeps whatever it held
    // before.
    if (!data || size < RecordSize(layout)) {
        SetAnchor(labelPoint);
        return FALSE;
    }
    const BYTE* p = static_cast<const BYTE*>(data);
    MapLabelFontBlock block;
    // SetFontBlock always sets the modified bit, so a label read from its row counts as modified
    // until the caller clears it.
    block.Read(p + VertexRecordSize(layout));
    SetFontBlock(block);
    CFloatPoint anchor = GetVertexRecord(p, layout);
    // (FLT_MAX, FLT_MAX) marks a label that was never placed.
    if (anchor.x == FLT_MAX && anchor.y == FLT_MAX)
        anchor = labelPoint;
    SetAnchor(anchor);
    return TRUE;
}

// ---------------------------------------------------------------- content
void CMapLabel::SetText(const CString& text)
{
    // Only the text-modified bit is set here, so Save writes only the text column for a text
    // change.
    if (m_text != text) {
        m_text = text;
        SetTextModified(true);
    }
}

void CMapLabel::SetAnchor(const CFloatPoint& pt)
{
    // Exact comparison: any difference in either coordinate marks the label modified.
    if (pt.x != m_anchor.x || pt.y != m_anchor.y) {
        m_anchor = pt;
        SetModified(true);
    }
}

void CMapLabel::SetTextColor(COLORREF color)
{
    if (m_block.textColor != color) {
        m_block.textColor = color;
        SetModified(true);
    }
}

void CMapLabel::SetBackColor(COLORREF color)
{
    if (m_block.backColor != color) {
        m_block.backColor = color;
        SetModified(true);
    }
}

void CMapLabel::SetLineColor(COLORREF color)
{
    if (m_block.lineColor != color) {
        m_block.lineColor = color;
        SetModified(true);
    }
}

// The early return compares against the escapement only. An unchanged angle neither marks nor
// saves, even when saveNow is set.
void CMapLabel::SetRotation(int tenths, int saveNow)
{
    if (tenths == m_block.font.lfEscapement)
        return;
    m_block.font.lfEscapement = tenths;
    m_block.font.lfOrientation = tenths;
    SetModified(true);
    if (saveNow)
        Save();
}

LOGFONTA CMapLabel::GetLogFontA() const
{
    LOGFONTA f;
    LogFontWToA(m_block.font, f);
    return f;
}

// Marks modified even when the font given equals the current one.
void CMapLabel::SetLogFontA(const LOGFONTA& font)
{
    LogFontAToW(font, m_block.font);
    SetModified(true);
}

void CMapLabel::SetFontBlock(const MapLabelFontBlock& block)
{
    m_block = block;
    SetModified(true);
}

// ---------------------------------------------------------------- corners
CPoint CMapLabel::GetCorner(int i) const
{
    // Indices outside 0 to 3 give (0, 0) instead of reading past the array.
    if (i < 0 || i > 3)
        return CPoint(0, 0);
    return CPoint(m_corners[i].x, m_corners[i].y);
}

RECT CMapLabel::GetDeviceBounds() const
{
    // The rectangle is seeded with corner 0 and widened by all four corners, giving the
    // axis-aligned box around a possibly rotated label.
    RECT r = {m_corners[0].x, m_corners[0].y, m_corners[0].x, m_corners[0].y};
    for (const POINT& p : m_corners) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

RECT CMapLabel::GetCornerRect(int i) const
{
    const CPoint c = GetCorner(i);
    // With the right and bottom edges excluded, a corner at (10, 10) is hit by x and y from 7 to
    // 12.
    return RECT{c.x - 3, c.y - 3, c.x + 3, c.y + 3};
}

int CMapLabel::HitTestCorner(POINT pt) const
{
    // Corners are tried in index order, so where squares overlap on a small label the lowest index
    // wins.
    for (int i = 0; i < 4; ++i) {
        const RECT r = GetCornerRect(i);
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- drawing
namespace {
// Lines of a label; a trailing separator starts no further line.
std::vector<CString> SplitLines(const CString& text)
{
    // "a\r\nb\r\n" gives {"a", "b"}, and a leading "\r\n" gives an empty first line. A non-empty
    // text always yields at least one line, which Draw relies on for lines[0].
    std::vector<CString> lines;
    int start = 0;
    while (start < text.GetLength()) {
        const int sep = text.Find("\r\n", start);
        if (sep < 0) {
            lines.push_back(text.Mid(start));
            break;
        }
        lines.push_back(text.Mid(start, sep - start));
        start = sep + 2;
    }
    return lines;
}
}

void CMapLabel::Draw(CDC* dc, RECT client, const double* originX, const double* originY, const double* zoom)
{
    // An empty label draws nothing and leaves the corners of the previous draw in place.
    if (m_text.IsEmpty())
        return;
    const CPoint p0 = m_anchor.ToDevice(*originX, *originY, *zoom, client.bottom - client.top);
    const int x0 = p0.x;
    const int y0 = p0.y;

    const LOGFONTA lf = GetLogFontA();
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc->SelectObject(&font);
    const COLORREF oldTextColor = dc->SetTextColor(m_block.textColor);
    const bool opaque = m_block.background != 0;
    const int oldBkMode = dc->SetBkMode(opaque ? OPAQUE : TRANSPARENT);
    COLORREF oldBkColor = 0;
    if (opaque)
        oldBkColor = dc->SetBkColor(m_block.backColor);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, m_block.lineColor);
    CPen* oldPen = dc->SelectObject(&pen);

    const int a = GetRotation();
    // s is cos(90 - a), the sine of the angle, taken in whole degrees from GetRotation.
    const double c = CosDegrees(a);
    const double s = CosDegrees(90 - a);

    const std::vector<CString> lines = SplitLines(m_text);
    dc->TextOut(x0, y0, lines[0]);
    const CSize first = dc->GetTextExtent(lines[0]);
    // Positions and sizes are summed in 64 bits or doubles and limited on the way back to device
    // ints: an anchor at the device limit or many tall lines must not overflow.
    int64_t width = first.cx;
    int64_t height = first.cy;
    // Every line steps by the first line's height, truncated once. At 0 degrees the step is (0,
    // h), so lines stack downwards; at 90 it is (h, 0).
    const int64_t stepX = (int64_t)std::trunc(s * first.cy);
    const int64_t stepY = (int64_t)std::trunc(c * first.cy);
    for (size_t k = 1; k < lines.size(); ++k) {
        const int x = ClampDeviceCoordinate(x0 + (int64_t)k * stepX);
        const int y = ClampDeviceCoordinate(y0 + (int64_t)k * stepY);
        const CSize e = dc->GetTextExtent(lines[k]);
        width = std::max<int64_t>(width, e.cx);
        height += e.cy;
        dc->TextOut(x, y, lines[k]);
    }

    // For example, at 0 degrees with W 100 and H 30 the corners are (x0, y0), (x0+100, y0),
    // (x0+100, y0+30) and (x0, y0+30). The device y grows downwards, hence -(s * W) for a label
    // turned counterclockwise.
    const double W = (double)width;
    const double H = (double)height;
    auto at = [&](double dx, double dy) {
        return POINT{ClampDeviceCoordinate(x0 + std::trunc(dx)), ClampDeviceCoordinate(y0 + std::trunc(dy))};
    };
    m_corners[0] = {x0, y0};
    m_corners[1] = at(c * W, -(s * W));
    m_corners[2] = at(c * W + s * H, -(s * W - c * H));
    m_corners[3] = at(s * H, c * H);

    // Polyline draws 0-1-2-3, and the separate segment from 3 back to 0 closes the frame.
    if (m_block.line) {
        dc->Polyline(m_corners, 4);
        dc->MoveTo(m_corners[3]);
        dc->LineTo(m_corners[0]);
    }
    if (IsSelected()) {
        for (int i : {0, 2, 3})
            dc->PatBlt(m_corners[i].x - 3, m_corners[i].y - 3, 7, 7, DSTINVERT);
        // Corner 1 is the rotation handle.
        dc->Ellipse(m_corners[1].x - 4, m_corners[1].y - 4, m_corners[1].x + 4, m_corners[1].y + 4);
    }

    // The background colour is restored only when it was set, that is when the background is
    // opaque.
    dc->SelectObject(oldFont);
    dc->SelectObject(oldPen);
    dc->SetTextColor(oldTextColor);
    if (opaque)
        dc->SetBkColor(oldBkColor);
    dc->SetBkMode(oldBkMode);
}

// Uses the corners recorded by the last Draw. With R2_NOTXORPEN, drawing the same outline twice
// gives back the original pixels, so a second call erases the first.
void CMapLabel::DrawOutlineXor(CDC* dc)
{
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
    CPen* oldPen = dc->SelectObject(&pen);
    dc->SetROP2(R2_NOTXORPEN);
    dc->MoveTo(m_corners[0]);
    dc->LineTo(m_corners[1]);
    dc->LineTo(m_corners[2]);
    dc->LineTo(m_corners[3]);
    dc->LineTo(m_corners[0]);
    dc->SelectObject(oldPen);
}

// ---------------------------------------------------------------- moving and saving
void CMapLabel::MoveBy(int dx, int dy, const double* zoom)
{
    // The device rectangle moves in pixels, the anchor in map units at zoom units per pixel. For
    // example, dx 5 and dy 5 at zoom 2 add 10 to x and subtract 10 from y, because map y grows
    // upwards.
    m_deviceRect.left += dx;
    m_deviceRect.right += dx;
    m_deviceRect.top += dy;
    m_deviceRect.bottom += dy;
    m_anchor.x = m_anchor.x + dx * *zoom;
    m_anchor.y = m_anchor.y - dy * *zoom;
    SetModified(true);
    Save();
}

void CMapLabel::Save()
{
    // Without a database nothing is written and both modified bits stay set.
    if (!m_database)
        return;
    if (IsModified()) {
        // The properties are always written in the double layout. SQLITE_TRANSIENT makes SQLite
        // copy the bytes before the local record goes out of scope.
        const Record record = ToRecord();
        CString sql;
        sql.Format("update _MapGeoData set mapeLabelProp=? where mapeID=%d;", m_mapeID);
        CSQLiteStatement statement;
        m_database->Prepare(sql, statement);
        statement.BindBlob(0, record.data(), kRecordSize, SQLITE_TRANSIENT);
        statement.Step();
        statement.Finalize();
    }
    // The text is a separate statement, so a label with both bits set writes its properties and
    // its text in two updates.
    if (IsTextModified()) {
        CString sql;
        sql.Format("update _MapGeoData set mapeLabelText=%s where mapeID=%d;", SqlText(m_text).GetString(), m_mapeID);
        CSQLiteStatement statement;
        m_database->Prepare(sql, statement);
        statement.Step();
        statement.Finalize();
    }
}
