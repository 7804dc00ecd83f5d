// The object property sheet and its pages, driven through their controls: the
// pages each kind of object gets, the style pages' load and OK, the process-wide
// default colours, the enabling rule of an uneditable layer, the Data page's
// values (sorted or not) and the General page's measures and "Draw by".
#include "tests/dialogs/properties/PropertiesTestSupport.h"

#include "core/SQLiteDatabase.h"
#include "core/Settings.h"
#include "dialogs/MUIObjectPropertySheet.h"
#include "dialogs/controls/UiColorMessages.h"
#include "dialogs/controls/TextFont.h"
#include "model/objects/MapImage.h"
#include "model/objects/MapNode.h"
#include "model/polygons/MapPolyline.h"
#include "model/objects/MapRectangle.h"
#include "model/objects/MapSpline.h"
#include "platform/controls/CHeaderCtrl.h"
#include "platform/wnd/WndTestInput.h"
#include "resources/resource.h"
#include "tests/model/layers/RawFile.h"

#include <functional>
#include <memory>

namespace {

using proptest::Check;
using proptest::TextOf;
using proptest::Type;

// Sets the colour on the drop-down button, then sends the page WM_UI_COLORSELECTED with the colour
// in wParam and the control id in lParam, so the page's own handler runs as if the user had
// chosen. FromHandlePermanent gives null unless a C++ button object has subclassed the control, so
// the assert stops the helper early instead of calling into a plain CWnd.
void Pick(CWnd& page, int id, COLORREF color)
{
    auto* button = dynamic_cast<CUiDropColorButton*>(CWnd::FromHandlePermanent(page.GetDlgItem(id)->m_hWnd));
    ASSERT_NE(button, nullptr);
    button->SetColor(color);
    page.SendMessage(WM_UI_COLORSELECTED, (WPARAM)color, (LPARAM)id);
}

// CB_SETCURSEL changes the selection without notifying anyone, so the helper sends CBN_SELCHANGE
// itself, with the combo's handle, the way a combo notifies its parent after a user's choice.
void Select(CWnd& page, int id, int index)
{
    CWnd* combo = page.GetDlgItem(id);
    combo->SendMessage(CB_SETCURSEL, (WPARAM)index, 0);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)combo->m_hWnd);
}

// Gives CB_ERR (-1) when the combo has no selection.
int Selected(CWnd& page, int id) { return (int)page.GetDlgItem(id)->SendMessage(CB_GETCURSEL, 0, 0); }

// Restores the four process-wide colours for new objects after each test, because OK on the style
// pages writes them.
class ObjectSheet : public proptest::MapFixture {
protected:
    // The Data page tests depend on this order: "Name" is list item 0 and "Count" is item 1 until
    // the user sorts the list.
    std::vector<CMapField> Fields() const override
    {
        return {CMapField("Name", 3, 20), CMapField("Count", 1, 8)};
    }

    void SetUp() override
    {
        proptest::MapFixture::SetUp();
        // The saved colours are kept in the order brush, pen, symbol, background, and TearDown
        // reads them back by index in the same order.
        m_saved = {g_NewObjectBrushColor, g_NewObjectPenColor, g_NewObjectSymbolColor, g_NewObjectBkColor};
    }
    void TearDown() override
    {
        g_NewObjectBrushColor = m_saved[0];
        g_NewObjectPenColor = m_saved[1];
        g_NewObjectSymbolColor = m_saved[2];
        g_NewObjectBkColor = m_saved[3];
    }

    // Runs the sheet of `object` on page `page` with `act`; returns DoModal's result.
    INT_PTR Run(CMapObject* object, int page, const std::function<int(CMUIObjectPropertySheet&, CWnd&)>& act,
                CMapStyle* styleOut = nullptr, BOOL* dataChanged = nullptr)
    {
        // The answerer is set up before DoModal so that its callback runs once the sheet is
        // showing.
        CMUIObjectPropertySheet sheet(object, "Object Properties", nullptr, 0);
        DialogAnswerer answers;
        answers.Then([&](CWnd&) {
            // Activating the page by index creates its window, so `act` gets a live page with
            // filled controls. For a rectangle, index 1 is Fill and index 2 is Line.
            EXPECT_TRUE(sheet.SetActivePage(page));
            // `act` has to end the modal loop, usually by pressing IDOK or IDCANCEL through
            // DialogAnswerer::Press, or DoModal never returns.
            return act(sheet, *sheet.GetActivePage());
        });
        const INT_PTR result = sheet.DoModal();
        // The style and the data flag are read after DoModal but before the sheet goes out of
        // scope. GetStyle gives the sheet's style, which can differ from the object's own style.
        if (styleOut)
            *styleOut = *sheet.GetStyle();
        if (dataChanged)
            *dataChanged = sheet.IsDataChanged();
        return result;
    }

    // A rectangle stored in the layer; the caller owns the copy it gets.
    std::unique_ptr<CMapRectangle> AddRectangle(double l, double b, double r, double t)
    {
        auto rect = std::make_unique<CMapRectangle>();
        rect->SetRect(l, b, r, t);
        // GetMapeID gives the row id only after this call, and the tests use that id to load the
        // row again after SaveAndReopen.
        layer->AddObject(rect.get(), TRUE);
        return rect;
    }

    CMapNode* AddNode(const char* name, const char* count)
    {
        auto* node = new CMapNode;
        node->SetPosition(5, 5);
        layer->AddObject(node, TRUE);
        // The attributes are set after the node joins the layer and are committed with
        // SaveChanges, so the row already holds "Name" and "Count" values before any sheet opens.
        node->SetAttributeText(0, name);
        node->SetAttributeText(1, count);
        node->SaveChanges();
        return node;
    }

    std::vector<int> m_saved;
};

TEST_F(ObjectSheet, EachKindGetsThePagesThatSuitIt)
{
    CMapNode node;
    CMapRectangle rectangle;
    CMapPolyline polyline;
    CMapImage image;
    struct Case {
        CMapObject* object;
        std::vector<const char*> pages;
    };
    // A sheet built on a null object gets no pages at all.
    const Case cases[] = {
        {&node, {"General", "Node", "Data"}},
        {&rectangle, {"General", "Fill", "Line", "Data"}},
        {&polyline, {"General", "Line", "Data"}},
        {&image, {"General", "Data"}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        CMUIObjectPropertySheet sheet(c.object, "Object Properties");
        std::vector<const char*> pages;
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            CPropertyPage* p = sheet.GetPage(i);
            // Maps each page pointer back to the member it is. "?" marks a page that is none of
            // the five members.
            pages.push_back(p == &sheet.m_GeneralPage ? "General"
                            : p == &sheet.m_NodePage  ? "Node"
                            : p == &sheet.m_FillPage  ? "Fill"
                            : p == &sheet.m_LinePage  ? "Line"
                            : p == &sheet.m_DataPage  ? "Data"
                                                      : "?");
        }
        // The sizes are compared first, and the pairwise loop stops at the shorter list, so a
        // count mismatch never reads past either vector.
        EXPECT_EQ(pages.size(), c.pages.size());
        for (size_t i = 0; i < pages.size() && i < c.pages.size(); ++i)
            EXPECT_STREQ(pages[i], c.pages[i]);
    }
}

TEST_F(ObjectSheet, FillPageOpensOnTheStyleAndOkWritesTheSheetsStyleAndTheDefaults)
{
    auto rect = AddRectangle(0, 0, 10, 10);
    // Brush style 3 and a transparent background differ from the values the test picks, so the
    // page has to show the loaded style and OK has to change both.
    rect->GetOwnStyle()->SetBrushStyle(3);
    rect->GetOwnStyle()->SetBkOpaque(0);
    CMapStyle result;
    ASSERT_EQ(Run(rect.get(), 1,
                  [](CMUIObjectPropertySheet& sheet, CWnd& page) {
                      EXPECT_EQ(Selected(page, IDC_STYLE_PATTERN), 3); // "Cross"
                      Select(page, IDC_STYLE_PATTERN, 0);               // "None"
                      Check(page, IDC_STYLE_FILL_BACKGROUND, true);
                      Pick(page, IDC_STYLE_FILL_COLOR, RGB(10, 200, 30));
                      return DialogAnswerer::Press(sheet, IDOK);
                  },
                  &result),
              IDOK);
    EXPECT_EQ(result.GetBrushStyle(), 0);
    EXPECT_TRUE(result.IsBkOpaque());
    EXPECT_EQ(result.GetBrushColor(), RGB(10, 200, 30));
    // The global is an int, so the COLORREF from RGB is cast to compare. The chosen fill also
    // becomes the brush of the next new object.
    EXPECT_EQ(g_NewObjectBrushColor, (int)RGB(10, 200, 30));
    // The sheet's OK gives the object the style and writes its row.
    EXPECT_EQ(rect->GetOwnStyle()->GetBrushStyle(), 0);
    const int id = rect->GetMapeID();
    // The test calls no SaveChanges, so the brush style found after reopening can only have been
    // written by the sheet's OK.
    SaveAndReopen();
    std::unique_ptr<CMapObject> again(layer->LoadObject(id, TRUE));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetStyle()->GetBrushStyle(), 0);
}

// A layer file that refuses the write (read-only, locked): the message names
// the layer, the sheet stays open with what the user chose, the object stays
// as its row is; once the file takes writes again the same OK saves it all.
TEST_F(ObjectSheet, AStyleChangeTheLayerRefusesNamesTheLayerAndKeepsTheSheetAndItsValues)
{
    auto rect = AddRectangle(0, 0, 10, 10);
    rect->GetOwnStyle()->SetBrushStyle(3);
    // Saving first makes the row hold brush style 3 before writes are refused.
    rect->SaveChanges();
    const int id = rect->GetMapeID();
    // A temp trigger aborts every update of _MapGeoData with SQLite's read-only text, so the layer
    // acts like a read-only file. Being temp, it is never stored in the file.
    layer->GetDatabase()->ExecuteChecked("create temp trigger refuse before update on _MapGeoData "
                                         "begin select raise(abort, 'attempt to write a readonly database'); end;");
    // Records the message boxes raised while it is alive.
    ModalRecorder boxes;
    bool stayed = false;
    EXPECT_EQ(Run(rect.get(), 1,
                  [&](CMUIObjectPropertySheet& sheet, CWnd& page) {
                      Select(page, IDC_STYLE_PATTERN, 1); // "Solid"
                      // OK is sent as a plain command rather than through Press so the test can
                      // inspect the sheet afterwards. ContinueModal stays TRUE when that OK did
                      // not end the loop.
                      sheet.SendMessage(WM_COMMAND, IDOK, 0);
                      stayed = sheet.ContinueModal() != FALSE;
                      EXPECT_EQ(sheet.GetActivePage(), &page);
                      EXPECT_EQ(Selected(page, IDC_STYLE_PATTERN), 1) << "the choice is kept";
                      // The object's own style is still 3, which shows the failed OK did not
                      // change the object ahead of its row.
                      EXPECT_EQ(rect->GetOwnStyle()->GetBrushStyle(), 3) << "the object stays as its row";
                      // With the trigger dropped, the second OK on the same sheet succeeds with
                      // the kept choice of 1.
                      layer->GetDatabase()->ExecuteChecked("drop trigger refuse;");
                      return DialogAnswerer::Press(sheet, IDOK);
                  }),
              IDOK);
    EXPECT_TRUE(stayed);
    // Only one box is expected, so the successful second OK raises none.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const std::string text = boxes.Boxes()[0].text.GetString();
    EXPECT_NE(text.find("layer " + std::string(layer->GetName().GetString())), std::string::npos) << text;
    // Said in the user's words, not SQLite's.
    EXPECT_NE(text.find("the layer file is read-only"), std::string::npos) << text;
    EXPECT_EQ(text.find("attempt to write"), std::string::npos) << text;
    SaveAndReopen();
    std::unique_ptr<CMapObject> again(layer->LoadObject(id, TRUE));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetStyle()->GetBrushStyle(), 1);
}

TEST_F(ObjectSheet, LinePageShowsAWholeWidthAndReadsNoNumberAsZero)
{
    auto rect = AddRectangle(0, 0, 10, 10);
    // A width of 2.7 must show as "2", so the page truncates it rather than rounding it to 3.
    rect->GetOwnStyle()->SetPenWidth(2.7f);
    rect->GetOwnStyle()->SetPenStyle(2);
    CMapStyle result;
    Run(
        rect.get(), 2,
        [](CMUIObjectPropertySheet& sheet, CWnd& page) {
            EXPECT_STREQ(TextOf(page, IDC_STYLE_LINE_WIDTH), "2");
            EXPECT_EQ(Selected(page, IDC_STYLE_DASH), 2);
            // The rectangle's Line page keeps the arrow controls disabled.
            EXPECT_FALSE(page.GetDlgItem(IDC_STYLE_ARROW_BEGIN)->IsWindowEnabled()); // arrows: lines only
            // The edit holds no number, and OK stores it as a pen width of 0.
            Type(page, IDC_STYLE_LINE_WIDTH, "wide");
            Pick(page, IDC_STYLE_LINE_COLOR, RGB(0, 128, 0));
            return DialogAnswerer::Press(sheet, IDOK);
        },
        &result);
    EXPECT_FLOAT_EQ(result.GetPenWidth(), 0.0f);
    EXPECT_EQ(result.GetPenStyle(), 2);
    EXPECT_EQ(result.GetPenColor(), RGB(0, 128, 0));
    EXPECT_EQ(g_NewObjectPenColor, (int)RGB(0, 128, 0)); // the pen of the next new object
}

TEST_F(ObjectSheet, AnUneditableLayerKeepsTheStylePagesReadOnly)
{
    auto rect = AddRectangle(0, 0, 10, 10);
    layer->SetEditable(0);
    for (int page : {1, 2}) {
        Run(rect.get(), page, [](CMUIObjectPropertySheet& sheet, CWnd& p) {
            // The list mixes Fill and Line controls. GetDlgItem gives null for a control that is
            // not on the active page, so each page checks only its own.
            for (int id : {IDC_STYLE_PATTERN, IDC_STYLE_FILL_COLOR, IDC_STYLE_DASH, IDC_STYLE_LINE_WIDTH})
                if (CWnd* control = p.GetDlgItem(id)) {
                    EXPECT_FALSE(control->IsWindowEnabled()) << id;
                }
            return DialogAnswerer::Press(sheet, IDCANCEL);
        });
    }
}

TEST_F(ObjectSheet, NodePageKeepsAHighCharacterAndABoldItalicFont)
{
    CMapNode* node = AddNode("Mill", "7");
    CMapStyle* own = node->GetOwnStyle();
    own->SetSymbolFontName("Map Symbols");
    // Symbol font style 3 is expected back both in the style combo and in the result.
    own->SetSymbolFontStyle(3);
    own->SetSymbolSize(20);
    LOGFONTW font = own->GetSymbolFont();
    // Character 200 lies above 127. The symbol combo's index equals the character code, so index
    // 200 selects it.
    own->SetSymbol(font, RGB(1, 2, 3), (WCHAR)200);
    CMapStyle result;
    Run(
        node, 1,
        [](CMUIObjectPropertySheet& sheet, CWnd& page) {
            EXPECT_EQ(Selected(page, IDC_STYLE_SYMBOL), 200);
            EXPECT_EQ(Selected(page, IDC_STYLE_SYMBOL_STYLE), 3);
            EXPECT_STREQ(TextOf(page, IDC_STYLE_SYMBOL_SIZE), "20");
            // The list shows the characters in the chosen font.
            auto& nodePage = dynamic_cast<CMUIPropertyNodePage&>(page);
            EXPECT_STREQ(nodePage.GetSymbolFont()->GetFaceName(), "Map Symbols");
            // Passing -1 makes CB_FINDSTRINGEXACT search the whole list from the start.
            const int arial = (int)page.GetDlgItem(IDC_STYLE_SYMBOL_FONT)->SendMessage(CB_FINDSTRINGEXACT, (WPARAM)-1,
                                                                                      (LPARAM) "Arial");
            Select(page, IDC_STYLE_SYMBOL_FONT, arial);
            EXPECT_STREQ(nodePage.GetSymbolFont()->GetFaceName(), "Arial");
            // A typed size of 0 comes back as 13 in the result.
            Type(page, IDC_STYLE_SYMBOL_SIZE, "0");
            return DialogAnswerer::Press(sheet, IDOK);
        },
        &result);
    EXPECT_EQ(result.GetSymbolCharW(), (WCHAR)200);
    EXPECT_EQ(result.GetSymbolFontStyle(), 3);
    EXPECT_STREQ(result.GetSymbolFontName(), "Arial");
    EXPECT_EQ(result.GetSymbolSize(), 13); // a size of 0 is the default height
    // The symbol colour is not touched on the page and is kept from SetSymbol.
    EXPECT_EQ(result.GetSymbolColor(), RGB(1, 2, 3));
}

class DataPage : public ObjectSheet {
protected:
    // Clicks the centre of the item's bounds, which GetItemRect gives in the list's client
    // coordinates, then processes events so the page's selection handling runs before the next
    // check.
    static void ClickItem(CMUIDataInfoPage& page, int item)
    {
        CRect r;
        page.m_list.GetItemRect(item, r, LVIR_BOUNDS);
        AfxTestMouse(page.m_list.m_hWnd, WM_LBUTTONDOWN, r.CenterPoint().x, r.CenterPoint().y, MK_LBUTTON);
        AfxTestMouse(page.m_list.m_hWnd, WM_LBUTTONUP, r.CenterPoint().x, r.CenterPoint().y, 0);
        AfxTestProcessEvents();
    }
};

TEST_F(DataPage, ASortedListWritesEachValueToItsOwnField)
{
    CMapNode* node = AddNode("Mill", "7");
    const int id = node->GetMapeID();
    BOOL changed = FALSE;
    Run(
        node, 2,
        [](CMUIObjectPropertySheet& sheet, CWnd& p) {
            auto& page = dynamic_cast<CMUIDataInfoPage&>(p);
            // There is one row per field: column 0 holds the field name and column 1 the value.
            EXPECT_EQ(page.m_list.GetItemCount(), 2);
            EXPECT_STREQ(page.m_list.GetItemText(0, 0), "Name");
            EXPECT_STREQ(page.m_list.GetItemText(1, 1), "7");
            // The value edit stays disabled until an item is selected.
            EXPECT_FALSE(page.GetDlgItem(IDC_OBJECT_DATA_VALUE)->IsWindowEnabled());
            // The user sorts by field name: "Count" comes first.
            CHeaderCtrl* header = page.m_list.GetHeaderCtrl();
            CRect column;
            header->GetItemRect(0, &column);
            // Clicking header column 0 sorts by field name, which puts "Count" before "Name".
            AfxTestMouse(header->m_hWnd, WM_LBUTTONDOWN, column.CenterPoint().x, column.CenterPoint().y, MK_LBUTTON);
            AfxTestMouse(header->m_hWnd, WM_LBUTTONUP, column.CenterPoint().x, column.CenterPoint().y, 0);
            AfxTestProcessEvents();
            EXPECT_STREQ(page.m_list.GetItemText(0, 0), "Count");

            ClickItem(page, 0);
            EXPECT_TRUE(page.GetDlgItem(IDC_OBJECT_DATA_VALUE)->IsWindowEnabled());
            EXPECT_STREQ(TextOf(page, IDC_OBJECT_DATA_GROUP), "Count");
            EXPECT_STREQ(TextOf(page, IDC_OBJECT_DATA_VALUE), "7");
            // Typing updates the list cell at once, before OK.
            Type(page, IDC_OBJECT_DATA_VALUE, "9");
            EXPECT_STREQ(page.m_list.GetItemText(0, 1), "9");
            return DialogAnswerer::Press(sheet, IDOK);
        },
        nullptr, &changed);
    EXPECT_TRUE(changed);
    EXPECT_STREQ(node->GetAttributeText(0), "Mill");
    // After sorting, list item 0 is "Count", yet the value lands in field 1 and "Name" keeps
    // "Mill", so values are written by field rather than by list position.
    EXPECT_STREQ(node->GetAttributeText(1), "9");

    // The Data page's OK changes the node in memory only here, so SaveChanges is needed before
    // reopening.
    node->SaveChanges();
    SaveAndReopen();
    CMapObject* again = layer->LoadObject(id, TRUE);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetAttributeText(0), "Mill");
    EXPECT_STREQ(again->GetAttributeText(1), "9");
}

TEST_F(DataPage, TheSameValueAgainChangesNothingAndAnUneditableLayerEditsNothing)
{
    CMapNode* node = AddNode("Mill", "7");
    // The flag starts TRUE, so reading FALSE afterwards shows the sheet reported no change.
    BOOL changed = TRUE;
    Run(
        node, 2,
        [](CMUIObjectPropertySheet& sheet, CWnd& p) {
            auto& page = dynamic_cast<CMUIDataInfoPage&>(p);
            ClickItem(page, 0);
            // Unsorted, item 0 is "Name", and typing its current value "Mill" counts as no change.
            Type(page, IDC_OBJECT_DATA_VALUE, "Mill");
            return DialogAnswerer::Press(sheet, IDOK);
        },
        nullptr, &changed);
    EXPECT_FALSE(changed);

    layer->SetEditable(0);
    Run(
        node, 2,
        [](CMUIObjectPropertySheet& sheet, CWnd& p) {
            auto& page = dynamic_cast<CMUIDataInfoPage&>(p);
            // On an uneditable layer, selecting an item still leaves the value edit disabled, and
            // "Count" keeps "7".
            ClickItem(page, 1);
            EXPECT_FALSE(page.GetDlgItem(IDC_OBJECT_DATA_VALUE)->IsWindowEnabled());
            return DialogAnswerer::Press(sheet, IDOK);
        },
        nullptr, &changed);
    EXPECT_FALSE(changed);
    EXPECT_STREQ(node->GetAttributeText(1), "7");
}

class TypedDataPage : public DataPage {
protected:
    std::vector<CMapField> Fields() const override
    {
        // List items follow this order: 0 Name, 1 Depth, 2 Level, 3 Count, 4 Dry, 5 Seen.
        return {CMapField("Name", FIELD_TYPE_STRING, 20), CMapField("Depth", FIELD_TYPE_DOUBLE, 8),
                CMapField("Level", FIELD_TYPE_SHORT, 0), CMapField("Count", FIELD_TYPE_INTEGER, 0),
                CMapField("Dry", FIELD_TYPE_BOOL, 1), CMapField("Seen", FIELD_TYPE_DATE, 10)};
    }
};

// A value its field cannot hold is refused with a message naming the field
// and what it takes, and the page stays with the value in its edit; an empty
// value is taken (a BOOL made empty again), and what is taken is what the
// file gives back.
TEST_F(TypedDataPage, AValueTheFieldCannotHoldIsRefusedAndThePageStays)
{
    // AddNode puts "Well" in Name and "2.5" in Depth. The loop then fills fields 2 to 5.
    CMapNode* node = AddNode("Well", "2.5");
    for (int field = 2; field < 6; ++field)
        node->SetAttributeText(field, field == 2 ? "7" : field == 3 ? "8" : field == 4 ? "T" : "2024-05-31");
    node->SaveChanges();
    const int id = node->GetMapeID();
    // Each case has a list item, a value that must be refused, a part of the message, a value
    // typed next that must be taken, and the text the node holds after SaveChanges.
    const struct {
        int item;
        const char* refused;
        const char* told;
        const char* taken;
        const char* stored;
    } cases[] = {
        {1, "1e400", "Depth (DOUBLE), which takes numbers", "-0", "0.000000"},
        {1, "nan", "Depth (DOUBLE)", "1e-7", "1e-07"},
        {2, "40000", "Level (SHORT), which takes whole numbers from -32768 to 32767", "-32768", "-32768"},
        {2, "32768", "Level (SHORT)", "", ""},
        {3, "9223372036854775808", "to 9223372036854775807", "-12", "-12"},
        {4, "maybe", "Dry (BOOL), which takes T, TRUE, Y or YES for true", "", ""},
        {5, "2023-02-29", "Seen (DATE), which takes dates", "20240229", "2024-02-29"},
    };
    // The cases run in order on the same node, and each sheet opens on the values left by the case
    // before. For example, Level ends as "" after "-32768", then "". That is why the stored array
    // below lists the last value taken per field.
    for (const auto& c : cases) {
        // Failure messages are labelled with the refused text. "9223372036854775808" is one above
        // the largest 64-bit integer.
        SCOPED_TRACE(c.refused);
        // The recorder lives per case, so each case counts only its own box.
        ModalRecorder boxes;
        bool stayed = false;
        BOOL changed = FALSE;
        Run(
            node, 2,
            [&](CMUIObjectPropertySheet& sheet, CWnd& p) {
                auto& page = dynamic_cast<CMUIDataInfoPage&>(p);
                ClickItem(page, c.item);
                Type(page, IDC_OBJECT_DATA_VALUE, c.refused);
                sheet.SendMessage(WM_COMMAND, IDOK, 0);
                stayed = sheet.ContinueModal() != FALSE;
                // The refused text is still in the edit after the failed OK.
                EXPECT_STREQ(TextOf(page, IDC_OBJECT_DATA_VALUE), c.refused);
                Type(page, IDC_OBJECT_DATA_VALUE, c.taken);
                return DialogAnswerer::Press(sheet, IDOK);
            },
            nullptr, &changed);
        EXPECT_TRUE(stayed);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].text.Find(c.told), -1) << boxes.Boxes()[0].text.GetString();
        // Even the "" cases count as changes, because each field held a non-empty value before.
        EXPECT_TRUE(changed);
        node->SaveChanges();
        // Compared after SaveChanges, in the form the file gives back: "-0" becomes "0.000000",
        // "1e-7" becomes "1e-07", and "20240229" becomes "2024-02-29".
        EXPECT_STREQ(node->GetAttributeText(c.item), c.stored);
    }
    SaveAndReopen();
    CMapObject* again = layer->LoadObject(id, TRUE);
    ASSERT_NE(again, nullptr);
    const char* stored[] = {"Well", "1e-07", "", "-12", "", "2024-02-29"};
    for (int field = 0; field < 6; ++field)
        EXPECT_STREQ(again->GetAttributeText(field), stored[field]) << field;
    RawFile raw(m_path);
    // The file is read directly. quote() prints SQL NULL as NULL, so the result shows that the
    // emptied Level and Dry are stored as NULL, not as empty text or zero.
    EXPECT_EQ(raw.Text("select quote(Level) || quote(Dry) from _MapMetaData where mapeID=" + std::to_string(id)),
              "NULLNULL");
}

TEST_F(ObjectSheet, GeneralPageMeasuresAndSavesTheDrawByChoice)
{
    // Fractional corners give measures with more decimals than the page may show.
    auto rect = AddRectangle(0.12345, 0, 0.5, 0.25);
    const int id = rect->GetMapeID();
    for (int spherical : {1, 0}) {
        CMapUnits units = model->GetUnits();
        units.SetUseSpherical(spherical);
        // The unit setting is changed through the model before each run, so the General page reads
        // it when it opens.
        model->SetUnits(units);
        Run(rect.get(), 0, [&](CMUIObjectPropertySheet& sheet, CWnd& p) {
            auto& page = dynamic_cast<CMUIPropertyGeneralPage&>(p);
            EXPECT_NE(page.m_strAreaUnit.Find(spherical ? "(spherical)" : "(cartesian)"), -1);
            EXPECT_NE(page.m_strDistanceUnit.Find(spherical ? "(spherical)" : "(cartesian)"), -1);
            for (double shown : {page.m_dArea, page.m_dPerimeter, page.m_dX1, page.m_dX2}) {
                // Round3 leaving a shown value unchanged means the value has at most three
                // decimals.
                EXPECT_DOUBLE_EQ(shown, CMUIPropertyGeneralPage::Round3(shown)); // three decimals at most
            }
            EXPECT_GT(page.m_dArea, 0.0);
            EXPECT_GT(page.m_dPerimeter, 0.0);
            return DialogAnswerer::Press(sheet, IDCANCEL);
        });
    }
    Run(rect.get(), 0, [](CMUIObjectPropertySheet& sheet, CWnd& p) {
        auto& page = dynamic_cast<CMUIPropertyGeneralPage&>(p);
        EXPECT_EQ(page.m_nDrawBy, 1); // its own style
        Check(page, IDC_OBJECT_DRAW_BY_OBJECT, false);
        // Both radio buttons are set, so the page reads a consistent layer choice.
        Check(page, IDC_OBJECT_DRAW_BY_LAYER, true);
        return DialogAnswerer::Press(sheet, IDOK);
    });
    // The test calls no SaveChanges, so what survives the reopen was written by the sheet's OK.
    EXPECT_TRUE(rect->UsesLayerStyle());
    SaveAndReopen();
    std::unique_ptr<CMapObject> again(layer->LoadObject(id, TRUE));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->UsesLayerStyle());
}

TEST_F(ObjectSheet, AGeneralPageSaveTheFileRefusesIsReportedAndTheSheetStays)
{
    auto rect = AddRectangle(0, 0, 1, 1);
    // The rectangle starts drawn by its own style, so switching to the layer is a real change.
    ASSERT_FALSE(rect->UsesLayerStyle());
    // The layer file refuses every row change, as a read-only or locked file does.
    layer->GetDatabase()->ExecuteChecked("create temp trigger refuse before update on _MapGeoData "
                                         "begin select raise(abort, 'attempt to write a readonly database'); end;");
    ModalRecorder boxes;
    bool stayed = false;
    EXPECT_EQ(Run(rect.get(), 0,
                  [&](CMUIObjectPropertySheet& sheet, CWnd& p) {
                      Check(p, IDC_OBJECT_DRAW_BY_OBJECT, false);
                      Check(p, IDC_OBJECT_DRAW_BY_LAYER, true);
                      sheet.SendMessage(WM_COMMAND, IDOK, 0);
                      stayed = sheet.ContinueModal() != FALSE;
                      // After the refused OK, the object still draws by its own style.
                      EXPECT_FALSE(rect->UsesLayerStyle()) << "the object stays as its row";
                      // The file writable again: the same choice is saved.
                      layer->GetDatabase()->ExecuteChecked("drop trigger refuse;");
                      return DialogAnswerer::Press(sheet, IDOK);
                  }),
              IDOK);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(std::string(boxes.Boxes()[0].text.GetString()).find("the layer file is read-only"), std::string::npos);
    // The second OK, after the trigger is dropped, applies the same choice.
    EXPECT_TRUE(rect->UsesLayerStyle());
}

TEST_F(ObjectSheet, GeneralPageCountsASplinesControlPoints)
{
    // The spline is never added to the layer. The sheet is built on it directly and shows its five
    // control points as given.
    CMapSpline spline;
    spline.SetControlPoints({CFloatPoint(0, 0), CFloatPoint(5, 5), CFloatPoint(10, 0), CFloatPoint(15, 5),
                             CFloatPoint(20, 0)});
    auto rect = AddRectangle(0, 0, 1, 1);
    const struct {
        CMapObject* object;
        int points;
    } cases[] = {{&spline, 5}, {rect.get(), 4}};
    for (const auto& c : cases) {
        Run(c.object, 0, [&](CMUIObjectPropertySheet& sheet, CWnd& p) {
            EXPECT_STREQ(TextOf(p, IDC_OBJECT_POINTS), std::to_string(c.points).c_str());
            return DialogAnswerer::Press(sheet, IDCANCEL);
        });
    }
}

} // namespace
