// Menu icons: the pictures of toolbar buttons shown beside the menu items of the
// same commands. A set holds, for command i of its id list, image 3i (normal),
// 3i+1 (dimmed) and 3i+2 (disabled); every set lives in one process-wide list and
// is reference-counted by the menu items that show its images. When the count
// drops to 0 the set leaves the list and is deleted.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <vector>

class CDC;

// The colour of the bitmap's top-left pixel, as a mask colour.
constexpr COLORREF kMaskFromTopLeft = 0xFF000000u;
// A static icon array: bitmap id, image width, image height, command ids, 0.
using MenuIconArray = const WORD*;

class CDrawnMenuIcons : public CObject {
    DECLARE_DYNAMIC(CDrawnMenuIcons)
public:
    CDrawnMenuIcons() = default;
    ~CDrawnMenuIcons() override;

    // True when the bitmap loaded and at least one id was taken.
    virtual BOOL LoadIconArray(MenuIconArray array, COLORREF mask);
    // True when at least one id was taken.
    virtual BOOL LoadToolBar(UINT toolbarId, HINSTANCE resources = nullptr);
    // 3 x the position of `id` in the list, searched from the end; -1 when absent.
    virtual int FindImage(UINT id) const;
    virtual BOOL Reload();
    virtual BOOL MatchesArray(MenuIconArray array, COLORREF mask) const;
    virtual BOOL MatchesResource(UINT id, HINSTANCE resources) const;
    virtual BOOL LoadBitmapImages(int width, int height, UINT bitmapId, HINSTANCE resources);
    // Append (index -1) or replace the image at `index`; the index, -1 on failure.
    virtual int AddDimmedImage(int icon, int index = -1);
    virtual int AddDisabledImage(int icon, int index = -1);
    virtual BOOL Rebuild();

    int AddRef();
    int Release(); // may delete the set; the new count

    SIZE ImageSize() const { return SIZE{m_width, m_height}; }
    int ImageCount() const { return (int)m_images.size(); }
    const std::vector<UINT>& Ids() const { return m_ids; }
    COLORREF MaskColor() const { return m_mask; }
    void SetMaskColor(COLORREF mask) { m_mask = mask; }
    int RefCount() const { return m_refs; }
    // The image's opaque pixels at `at`; nothing for an index out of range.
    void Draw(CDC* dc, int index, POINT at) const;
    // The image's opaque pixels at `at`, all in `color`.
    void DrawInColor(CDC* dc, int index, POINT at, COLORREF color) const;
    // The image at `at` with the platform's disabled effect, as image lists draw it.
    void DrawDisabledEffect(CDC* dc, int index, POINT at) const;
    // CLR_INVALID for a transparent pixel or one outside.
    COLORREF PixelOf(int index, int x, int y) const;

    // The debugging dump: "DrawnMenuIcons: ".
    virtual CString Dump() const;

    // Every set, in creation order.
    static std::vector<CDrawnMenuIcons*>& All();
    // Deletes the sets no item holds any more, as at process exit.
    static void DeleteUnused();

private:
    struct Image {
        std::vector<COLORREF> pixels;
        std::vector<uint8_t> transparent;
    };
    template <class F>
    int AddDerived(int icon, int index, F colourOf);

    UINT m_name = 0; // the bitmap or toolbar id
    HINSTANCE m_resources = nullptr;
    COLORREF m_mask = (COLORREF)-1;
    int m_width = 0;
    int m_height = 0;
    std::vector<Image> m_images;
    std::vector<UINT> m_ids;
    int m_refs = 0;
};

// A kind of icon set of its own, kept for programs that ask for it by class;
// it adds nothing to CDrawnMenuIcons.
class CDrawnMenuBitmaps : public CDrawnMenuIcons {
    DECLARE_DYNAMIC(CDrawnMenuBitmaps)
};

// The three icon arrays that application start-up registers on the shared menu
// (mask colour RGB(192,192,192)).
extern const WORD kStandardMenuIcons[];
extern const WORD kDrawingMenuIcons[];
extern const WORD kToolMenuIcons[];
