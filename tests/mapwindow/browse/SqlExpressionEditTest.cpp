// Completion in the condition editor, typed as the user types.
#include "mapwindow/browse/SqlExpressionEdit.h"
#include "platform/wnd/WndTestInput.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// The word list is the SQL tokens plus NAME, NUM and "like". Since "like" is already a token, the
// list grows by 2, not 3.
class SqlEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const CString cls = AfxRegisterWndClass(0);
        ASSERT_TRUE(host.CreateEx(0, cls, "host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 200, nullptr, nullptr));
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(5, 5, 390, 190), &host, 1006));
        for (const char* token : CSqlExpressionEdit::SqlTokens())
            edit.AddWord(token);
        for (const char* field : {"NAME", "NUM", "like"})
            edit.AddWord(field);
        edit.SetFocus();
    }
    void TearDown() override
    {
        edit.DestroyWindow();
        host.DestroyWindow();
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c) {
            const char one[2] = {*c, 0};
            AfxTestKeyStroke(edit.GetSafeHwnd(), (UINT)std::toupper((unsigned char)*c), one);
        }
        AfxTestProcessEvents();
    }
    void CtrlSpace()
    {
        // The space key with the Control flag set asks for completion.
        AfxTestKeyStroke(edit.GetSafeHwnd(), VK_SPACE, " ", MK_CONTROL);
        AfxTestProcessEvents();
    }
    CString Text() const
    {
        CString text;
        edit.GetWindowText(text);
        return text;
    }
    // Gives an empty vector while no completion list is open.
    std::vector<std::string> Listed() const
    {
        std::vector<std::string> words;
        if (CListBox* list = edit.GetCompletionList())
            for (int i = 0; i < list->GetCount(); ++i) {
                CString w;
                list->GetText(i, w);
                words.emplace_back(w.GetString());
            }
        return words;
    }
    CWnd host;
    CSqlExpressionEdit edit;
};

TEST_F(SqlEditTest, CtrlSpaceCyclesThroughTheMatches)
{
    Type("su");
    CtrlSpace();
    EXPECT_EQ(Text(), "substr(");
    // The typed "su" stays unselected and the filled-in rest is selected, so the next keystroke
    // replaces it.
    EXPECT_EQ(edit.GetSelText(), "bstr(");
    // Only two words start with "su", so a third Ctrl+Space returns to the first.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"substr(", "sum("}));
    CtrlSpace();
    EXPECT_EQ(Text(), "sum(");
    CtrlSpace();
    EXPECT_EQ(Text(), "substr(");
}

TEST_F(SqlEditTest, ALetterNarrowsTheCompletion)
{
    Type("co");
    CtrlSpace();
    EXPECT_EQ(Text(), "coalesce(");
    // The typed "u" replaces the selected rest, and "cou" now matches only "count(".
    Type("u");
    EXPECT_EQ(Text(), "count(");
    EXPECT_EQ(edit.GetSelText(), "nt(");
    AfxTestKeyStroke(edit.GetSafeHwnd(), VK_TAB, "\t");   // accepted: caret after it, list gone
    AfxTestProcessEvents();
    EXPECT_EQ(Text(), "count(");   // the key's tab character is not typed as well
    EXPECT_EQ(edit.GetCompletionList(), nullptr);
    EXPECT_FALSE(edit.IsCompleting());
}

TEST_F(SqlEditTest, KeywordsAndFieldsAreFoundInAnyCase)
{
    Type("li");
    CtrlSpace();
    // "LIMIT" lies in the upper-case part of the list, far from "like": both found.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"like", "like(", "LIMIT"}));
    EXPECT_EQ(edit.GetWords().size(), 42u + 2u);   // "like" the field is the token
    EXPECT_TRUE(edit.HasWord("NUM"));
}

TEST_F(SqlEditTest, OneMatchShowsAndRemovesItsRestInTurn)
{
    Type("OFF");
    CtrlSpace();
    // With one match, Ctrl+Space alternately adds and removes its rest.
    EXPECT_EQ(Text(), "OFFSET");
    CtrlSpace();
    EXPECT_EQ(Text(), "OFF");
    CtrlSpace();
    EXPECT_EQ(Text(), "OFFSET");
    AfxTestKeyStroke(edit.GetSafeHwnd(), VK_ESCAPE, "\x1b");   // Esc drops the shown rest
    AfxTestProcessEvents();
    EXPECT_EQ(Text(), "OFF");
}

TEST_F(SqlEditTest, AnEmptyLineOffersTheFirstWord)
{
    // With nothing typed every word matches, and the first word in the list, "!", is filled in.
    CtrlSpace();
    EXPECT_EQ(Text(), "!");
}

} // namespace
