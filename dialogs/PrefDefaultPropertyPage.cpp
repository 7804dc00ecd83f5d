// The New Object page. Every control change goes into the page's style at
// once and redraws the sample; only OK copies the style into the globals.
#include "dialogs/PrefDefaultPropertyPage.h"

#include "core/MapStyle.h"
#include "core/Settings.h"
#include "dialogs/DefaultColorExchange.h"
#include "dialogs/StylePageLists.h"
#include "dialogs/controls/TextFont.h"
#include "dialogs/controls/UiColorMessages.h"
#include "platform/dialogs/DataExchange.h"
#include "resources/resource.h"

#include <cstdlib>

// Width and size each take both the selection-change and the kill-focus notification, so a value
// typed into either field is taken when focus leaves, as well as a value picked from the list.
IMPLEMENT_DYNCREATE(CPrefDefaultPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CPrefDefaultPropertyPage, CPropertyPage)
    ON_CBN_SELCHANGE(IDC_PREF_PATTERN, OnPatternChanged)
    ON_BN_CLICKED(IDC_PREF_FILL_BACKGROUND, OnBackgroundClicked)
    ON_CBN_SELCHANGE(IDC_PREF_DASH, OnDashChanged)
    ON_CBN_SELCHANGE(IDC_PREF_SYMBOL_FONT, OnFontChanged)
    ON_CBN_SELCHANGE(IDC_PREF_FONT_STYLE, OnFontStyleChanged)
    ON_CBN_SELCHANGE(IDC_PREF_SYMBOL, OnSymbolChanged)
    ON_NOTIFY(CFontSizeCombo::NOTIFY_SELCHANGE, IDC_PREF_PEN_WIDTH, OnWidthNotify)
    ON_NOTIFY(CFontSizeCombo::NOTIFY_KILLFOCUS, IDC_PREF_PEN_WIDTH, OnWidthNotify)
    ON_NOTIFY(CFontSizeCombo::NOTIFY_SELCHANGE, IDC_PREF_SIZE, OnSizeNotify)
    ON_NOTIFY(CFontSizeCombo::NOTIFY_KILLFOCUS, IDC_PREF_SIZE, OnSizeNotify)
    ON_MESSAGE(WM_UI_COLORSELECTED, OnColorSelected)
    ON_BN_CLICKED(IDC_PREF_RESET_ALL, OnResetAll)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CPrefDefaultPropertyPage::CPrefDefaultPropertyPage()
    : CPropertyPage(IDD_PREF_NEW_OBJECT),
      CStyleControls(*this, {.exactFontMatch = true, .readBeforeChange = true, .sampleNodeTop = 180})
{
}

CPrefDefaultPropertyPage::~CPrefDefaultPropertyPage() = default;

void CPrefDefaultPropertyPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // The shared style controls are exchanged first, then the four colour buttons against their
    // New Object globals.
    ExchangeStyleControls(pDX);
    DDX_DefaultColor(pDX, IDC_PREF_FILL_COLOR, g_NewObjectBrushColor);
    DDX_DefaultColor(pDX, IDC_PREF_FILL_BKCOLOR, g_NewObjectBkColor);
    DDX_DefaultColor(pDX, IDC_PREF_PEN_COLOR, g_NewObjectPenColor);
    DDX_DefaultColor(pDX, IDC_PREF_SYMBOL_COLOR, g_NewObjectSymbolColor);
}

BOOL CPrefDefaultPropertyPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    InitStyleControls(kPreferenceDashNames);
    m_strWidth = "1";

    // The symbol font starts from the global face and colour. It is created before
    // RefreshSymbolFont is called below.
    m_symbolFont = std::make_unique<CTextFont>(g_NewObjectSymbolFontName);
    m_symbolFont->SetTextColor((COLORREF)g_NewObjectSymbolColor);

    LoadNewObjectValues();
    // The arrow members come from the globals before UpdateData(FALSE), which pushes them to their
    // controls.
    m_nBeginArrow = g_NewObjectBeginArrowStyle;
    m_nEndArrow = g_NewObjectEndArrowStyle;
    // The exchange loads the four buttons from their globals.
    UpdateData(FALSE);
    RefreshSymbolFont();
    RepaintSample();
    return TRUE;
}

void CPrefDefaultPropertyPage::OnWidthNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // The controls are read first, then the width text is taken as the notification code says: the
    // list item on a selection, the typed text when focus leaves. atoi makes "2.5" into 2 and
    // non-numeric text into 0.
    UpdateData(TRUE);
    m_strWidth = ComboText(m_widthCombo, pNMHDR->code);
    m_pStyle->SetPenWidth((float)std::atoi(m_strWidth));
    RepaintSample();
}

void CPrefDefaultPropertyPage::OnSizeNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    SizeNotified(pNMHDR->code);
}

LRESULT CPrefDefaultPropertyPage::OnColorSelected(WPARAM wParam, LPARAM lParam)
{
    ColorSelected(wParam, lParam);
    return 0;
}

void CPrefDefaultPropertyPage::OnOK()
{
    // Both calls run before the page style is read, so anything they take from the width and size
    // fields counts in the values copied below.
    m_widthCombo.TakeTypedText();
    m_sizeCombo.TakeTypedText();
    const CMapStyle& s = *m_pStyle;
    g_NewObjectBrushStyle = s.GetBrushStyle();
    g_NewObjectBrushColor = (int)s.GetBrushColor();
    g_NewObjectBkColor = (int)s.GetBkColor();
    g_NewObjectBkOpaque = s.IsBkOpaque() ? 1 : 0;
    g_NewObjectPenColor = (int)s.GetPenColor();
    g_NewObjectPenStyle = s.GetPenStyle();
    g_NewObjectBeginArrowStyle = s.GetBeginArrowStyle();
    g_NewObjectEndArrowStyle = s.GetEndArrowStyle();
    // The width is truncated twice: a pen width of 2.9 is stored as 2.
    g_NewObjectPenWidth = (BYTE)(int)s.GetPenWidth();
    g_NewObjectSymbolColor = (int)s.GetSymbolColor();
    g_NewObjectSymbolFontName = s.GetSymbolFontName();
    g_NewObjectSymbolChar = (BYTE)s.GetSymbolChar();
    g_NewObjectSymbolFontStyle = (BYTE)s.GetSymbolFontStyle();
    // A negative symbol size is stored as its magnitude: -16 becomes 16.
    g_NewObjectSymbolSize = (BYTE)std::abs(s.GetSymbolSize());
    CPropertyPage::OnOK();
}
