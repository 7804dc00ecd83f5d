// The rich edit in which a WHERE condition is typed, with completion of the word
// before the caret from a sorted list of SQL tokens and field names: Ctrl+Space
// shows the rest of the next matching word, selected, after the caret, and a
// list of every matching word below the word.
#pragma once

#include "platform/controls/CListBox.h"
#include "platform/controls/CRichEditCtrl.h"

#include <memory>
#include <span>
#include <vector>

class CSqlExpressionEdit : public CRichEditCtrl {
    DECLARE_DYNAMIC(CSqlExpressionEdit)

public:
    static constexpr UINT kListId = 1000;
    // The tokens every condition editor knows, in the order they are added.
    static std::span<const char* const> SqlTokens();

    CSqlExpressionEdit();
    ~CSqlExpressionEdit() override;

    // Ignores an empty word and one already present; keeps the list in byte order.
    void AddWord(const CString& word);
    BOOL HasWord(const CString& word) const;
    const std::vector<CString>& GetWords() const { return m_Words; }

    // The run of non-blank characters that ends at the selection's start, on its line.
    CString GetCurrentWord() const;
    // The words matching `word` (ignoring case), in list order, and the next tail after `tail`.
    std::vector<CString> GetMatches(const CString& word, const CString& tail, CString& newTail) const;
    void Complete(bool advance);

    BOOL IsCompleting() const { return m_bCompleting; }
    CListBox* GetCompletionList() const { return m_pList.get(); }

protected:
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnListSelChange();
    DECLARE_MESSAGE_MAP()

private:
    void CloseList();
    void AcceptTail();
    void DeleteTail();
    void PlaceList(LONG wordStart, const std::vector<CString>& matches, const CString& word, const CString& tail);
    void MoveListSelection(UINT key);

    std::vector<CString> m_Words;
    std::unique_ptr<CListBox> m_pList;
    BOOL m_bCompleting = FALSE;
    bool m_bSwallowSpace = false;   // the space of a Ctrl+Space already handled
    UINT m_nSwallowChar = 0;        // the character of a key the completion took (Tab, Esc)
    int m_nCompletionEnabled = 1;
    int m_nShowList = 1;
};
