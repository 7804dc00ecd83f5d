/*
 * A set is loaded from a static id array or from a toolbar resource. Both paths cut the resource
 * bitmap into equal-width images, mark the pixels of the mask colour as transparent and record the
 * command ids. Rebuild then follows each normal image with a dimmed and a disabled copy, so
 * FindImage's 3i lands on the normal one. The destructor takes a set out of the process-wide list;
 * Release deletes a set when its count reaches 0, and DeleteUnused deletes any listed set that has
 * no references. Drawing reads pixels through PixelOf, which treats transparent and out-of-range
 * pixels alike.
 */
#include "app/MenuIcons.h"

#include "app/DrawnMenu.h"
#include "app/MenuColors.h"

#include "platform/base/ResourceBitmaps.h"
#include "platform/base/ResourceToolbars.h"
#include "platform/controls/CImageList.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "resources/resource.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDrawnMenuIcons, CObject)
IMPLEMENT_DYNAMIC(CDrawnMenuBitmaps, CDrawnMenuIcons)

CString CDrawnMenuIcons::Dump() const { return CString("DrawnMenuIcons: "); }

namespace {
// Beyond any toolbar of the program: a larger image or list is refused.
constexpr int kMaxImageExtent = 256;
// Ids beyond this many in an array or toolbar are ignored.
constexpr size_t kMaxIds = 4096;
} // namespace

// clang-format off
const WORD kStandardMenuIcons[] = {
    IDB_MENU_ICONS, 16, 15,
    57600, 57601, 57603, 57635, 57634, 57637, 57607, 57664, 57648, 57650, 57651, 57652, 59393, 55083, 57606, 57604,
    57644, 57643, 57665, 57636, 57602, 57612, 57671, 55070, 55067, 55066, 55069, 55068, 55011, 55005, 55006, 60118,
    55012, 60104, 60105, 60118, 60107, 55028, 60002, 60108, 60106, 57651, 57667, 57649, 55000, 55001, 60130, 60134,
    0};
const WORD kDrawingMenuIcons[] = {
    IDB_TOOLBAR_DRAWING, 18, 16,
    55020, 55024, 55025, 55022, 55018, 55023, 55021, 55026, 55027, 60004, 60100, 60101, 60102, 60116, 60120, 60126,
    60127, 0};
const WORD kToolMenuIcons[] = {
    IDB_TOOLBAR_TOOL, 18, 16,
    55032, 55033, 55100, 55101, 55034, 55035, 55030, 55031, 55084, 55110, 0};
// clang-format on

std::vector<CDrawnMenuIcons*>& CDrawnMenuIcons::All()
{
    // Created on first use and never destroyed, so the destructor can reach it whenever a set is
    // deleted.
    static auto* sets = new std::vector<CDrawnMenuIcons*>;
    return *sets;
}

void CDrawnMenuIcons::DeleteUnused()
{
    // Collected first because each delete erases the set from All(), which would upset a loop over
    // it.
    std::vector<CDrawnMenuIcons*> unused;
    for (CDrawnMenuIcons* set : All())
        if (set->m_refs <= 0)
            unused.push_back(set);
    for (CDrawnMenuIcons* set : unused)
        delete set;
}

CDrawnMenuIcons::~CDrawnMenuIcons()
{
    auto& all = All();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

int CDrawnMenuIcons::AddRef() { return ++m_refs; }

int CDrawnMenuIcons::Release()
{
    // At 0 or below the set is gone, so the caller must not touch it after such a return; a set
    // released without an AddRef goes to -1 and is deleted as well.
    const int count = --m_refs;
    if (count <= 0)
        delete this;
    return count;
}

BOOL CDrawnMenuIcons::LoadBitmapImages(int width, int height, UINT bitmapId, HINSTANCE)
{
    const ResourceBitmap* bitmap = FindResourceBitmap(bitmapId);
    // Refused: an unknown bitmap, a size of 0 or less or over 256, a bitmap smaller than one
    // image, or one without pixels. The current images stay untouched on refusal.
    if (!bitmap || width <= 0 || height <= 0 || width > kMaxImageExtent || height > kMaxImageExtent ||
        bitmap->width < width || bitmap->height < height || !bitmap->pixels)
        return FALSE;
    m_images.clear();
    m_width = width;
    m_height = height;
    const auto pixelAt = [bitmap](int x, int y) {
        const DWORD p = bitmap->pixels[(size_t)y * (size_t)bitmap->width + (size_t)x];
        // Resource pixels are 0x00RRGGBB; RGB repacks them in COLORREF's order.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    // The mask must already be set, as LoadIconArray does; kMaskFromTopLeft takes pixel (0, 0)
    // instead.
    const COLORREF mask = m_mask == kMaskFromTopLeft ? pixelAt(0, 0) : m_mask;
    // Only the first `height` rows are read, and whole images only: a bitmap 100 wide with
    // 16-pixel images gives 6 images, and the last 4 columns are dropped.
    const int count = bitmap->width / width;
    for (int i = 0; i < count; ++i) {
        Image image;
        image.pixels.resize((size_t)width * (size_t)height);
        image.transparent.resize(image.pixels.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t k = (size_t)y * (size_t)width + (size_t)x;
                image.pixels[k] = pixelAt(i * width + x, y);
                image.transparent[k] = image.pixels[k] == mask;
            }
        m_images.push_back(std::move(image));
    }
    return TRUE;
}

BOOL CDrawnMenuIcons::LoadIconArray(MenuIconArray array, COLORREF mask)
{
    if (!array)
        return FALSE;
    m_mask = mask;
    // array[0] is the bitmap id, array[1] and array[2] the image width and height.
    if (!LoadBitmapImages(array[1], array[2], array[0], nullptr))
        return FALSE;
    m_name = array[0];
    m_ids.clear();
    // Ids are read up to the 0 that ends the array.
    for (size_t i = 3; array[i] != 0 && m_ids.size() < kMaxIds; ++i)
        m_ids.push_back(array[i]);
    Rebuild();
    return !m_ids.empty();
}

BOOL CDrawnMenuIcons::LoadToolBar(UINT toolbarId, HINSTANCE resources)
{
    // Name, resources and the cleared id list are set before the load, so a failed load leaves the
    // set with no ids.
    m_name = toolbarId;
    m_resources = resources;
    m_ids.clear();
    const ResourceToolbar* toolbar = FindResourceToolbar(toolbarId);
    if (toolbar && toolbar->ids && toolbar->count > 0 &&
        LoadBitmapImages(toolbar->imageWidth, toolbar->imageHeight, toolbarId, resources)) {
        // Zero entries are skipped.
        for (int i = 0; i < toolbar->count && m_ids.size() < kMaxIds; ++i)
            if (toolbar->ids[i] != 0)
                m_ids.push_back(toolbar->ids[i]);
    }
    Rebuild();
    return !m_ids.empty();
}

int CDrawnMenuIcons::FindImage(UINT id) const
{
    // Searched from the end, so a repeated id finds its last entry: with ids {5, 7, 5},
    // FindImage(5) gives 6.
    for (size_t i = m_ids.size(); i-- > 0;)
        if (m_ids[i] == id)
            return (int)(3 * i);
    return -1;
}

BOOL CDrawnMenuIcons::MatchesArray(MenuIconArray array, COLORREF mask) const
{
    // Only the set's own number of ids is compared, each against the array's entry at the same
    // place after its three leading values.
    if (!array || m_mask != mask || array[0] == 0 || array[0] != m_name)
        return FALSE;
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (array[3 + i] == 0 || array[3 + i] != m_ids[i])
            return FALSE;
    return TRUE;
}

BOOL CDrawnMenuIcons::MatchesResource(UINT id, HINSTANCE resources) const
{
    return m_resources == resources && m_name == id;
}

template <class F>
int CDrawnMenuIcons::AddDerived(int icon, int index, F colourOf)
{
    // The source must exist; index -1 appends and any other index must name an existing image.
    if (icon < 0 || icon >= (int)m_images.size() || index >= (int)m_images.size())
        return -1;
    // The copy keeps the source's transparency, so a derived image has the same shape.
    Image derived = m_images[(size_t)icon];
    for (COLORREF& p : derived.pixels)
        p = colourOf(p);
    if (index < 0) {
        m_images.push_back(std::move(derived));
        return (int)m_images.size() - 1;
    }
    m_images[(size_t)index] = std::move(derived);
    return index;
}

int CDrawnMenuIcons::AddDimmedImage(int icon, int index)
{
    // Each channel becomes channel x 205 / 255: 200 becomes 161.
    return AddDerived(icon, index, [](COLORREF p) { return DarkenColor(50, p); });
}

int CDrawnMenuIcons::AddDisabledImage(int icon, int index)
{
    // The background is read when the image is made, so disabled images keep that colour until
    // they are made again.
    const COLORREF back = MenuBackgroundColor(nullptr);
    // Grey, then lifted towards white, then 86 % of it with 14 % of the background: black becomes
    // 100 per channel before the mix.
    return AddDerived(icon, index, [back](COLORREF p) { return MixColors86(LightenColor(100, GrayColor(p)), back); });
}

BOOL CDrawnMenuIcons::Rebuild()
{
    if (m_images.empty())
        return FALSE;
    // Every image present is taken as a normal one, as LoadBitmapImages leaves them; each is
    // followed right away by its dimmed (3i+1) and disabled (3i+2) copy, so the appending order
    // matters.
    std::vector<Image> old = std::move(m_images);
    m_images.clear();
    for (Image& image : old) {
        m_images.push_back(std::move(image));
        const int normal = (int)m_images.size() - 1;
        AddDimmedImage(normal);
        AddDisabledImage(normal);
    }
    return TRUE;
}

BOOL CDrawnMenuIcons::Reload()
{
    // Reload needs an earlier load, since m_name also serves as the bitmap id.
    if (m_name == 0 || m_width <= 0 || m_height <= 0)
        return FALSE;
    // A toolbar's bitmap carries the toolbar's id; an array's its own.
    if (!LoadBitmapImages(m_width, m_height, m_name, m_resources))
        return FALSE;
    return Rebuild();
}

COLORREF CDrawnMenuIcons::PixelOf(int index, int x, int y) const
{
    if (index < 0 || index >= (int)m_images.size() || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return CLR_INVALID;
    const Image& image = m_images[(size_t)index];
    const size_t k = (size_t)y * (size_t)m_width + (size_t)x;
    return image.transparent[k] ? CLR_INVALID : image.pixels[k];
}

void CDrawnMenuIcons::Draw(CDC* dc, int index, POINT at) const
{
    // An index out of range draws nothing, because PixelOf gives CLR_INVALID for every pixel.
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (const COLORREF p = PixelOf(index, x, y); p != CLR_INVALID)
                dc->SetPixelV(at.x + x, at.y + y, p);
}

void CDrawnMenuIcons::DrawInColor(CDC* dc, int index, POINT at, COLORREF color) const
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (PixelOf(index, x, y) != CLR_INVALID)
                dc->SetPixelV(at.x + x, at.y + y, color);
}

void CDrawnMenuIcons::DrawDisabledEffect(CDC* dc, int index, POINT at) const
{
    if (index < 0 || index >= (int)m_images.size())
        return;
    const Image& image = m_images[(size_t)index];
    // The effect belongs to image lists: a list of this one picture, its
    // transparent pixels in a colour none of its opaque pixels has.
    COLORREF mask = RGB(255, 0, 255);
    const auto used = [&image](COLORREF c) {
        for (size_t k = 0; k < image.pixels.size(); ++k)
            if (!image.transparent[k] && image.pixels[k] == c)
                return true;
        return false;
    };
    // Green is stepped up from magenta until no opaque pixel uses the colour.
    while (used(mask))
        mask = RGB(GetRValue(mask), GetGValue(mask) + 1, GetBValue(mask));
    std::vector<DWORD> bits(image.pixels.size());
    for (size_t k = 0; k < bits.size(); ++k) {
        const COLORREF c = image.transparent[k] ? mask : image.pixels[k];
        // The bitmap wants 0x00RRGGBB, the reverse of COLORREF's byte order.
        bits[k] = ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) | GetBValue(c);
    }
    CBitmap bitmap;
    CImageList list;
    // If the bitmap, the list or the add fails, nothing is drawn.
    if (!bitmap.CreateBitmap(m_width, m_height, 1, 32, bits.data()) ||
        !list.Create(m_width, m_height, ILC_COLOR32 | ILC_MASK, 1, 1) || list.Add(&bitmap, mask) < 0)
        return;
    list.DrawDisabled(dc, 0, at);
}
