// One attribute value of an object with a copy of its field's definition. Values
// are held as text and normalised by the field type when read or written.
#pragma once

#include "core/MapField.h"

#include <memory>
#include <string>
#include <string_view>

class CSQLiteStatement;

class CMapFieldValue {
public:
    // Field "Field", STRING, width 20; empty value.
    CMapFieldValue();
    // An empty value of `field`.
    explicit CMapFieldValue(const CMapField& field);
    CMapFieldValue(const CMapFieldValue&) = default;
    CMapFieldValue& operator=(const CMapFieldValue&) = default;
    virtual ~CMapFieldValue() = default;

    // Archive form: the field's archive form, then the value text.
    virtual void Serialize(CArchive& ar);

    void InitFromField(const CMapField& field);
    const CMapField& GetField() const { return m_field; }

    // The value in the form of its type, without changing the stored text:
    // SHORT and INTEGER a 64-bit decimal, DOUBLE "%f" where that gives the
    // number back and its shortest exact text where not (DoubleText), STRING
    // cut to the width, BOOL "T"/"F", DATE YYYY-MM-DD; an empty value stays
    // empty (NULL in the file). A cell of a row that its field's text would
    // not write back the same (KeptAsStored) shows as the file holds it.
    CString GetValueText() const;
    // Stores `text` as a user or an import gives it, normalised by the field
    // type (blanks around a number, truth value or date dropped). A text the
    // field cannot hold (RefusalOf) is refused: false, the value unchanged.
    // A value set is changed: its object's next write writes it.
    bool SetValueText(const CString& text);
    // Whether SetValueText takes `text`.
    bool AcceptsText(const CString& text) const;
    // Why SetValueText refuses `text`, naming the field and what it takes;
    // empty when it takes it. Empty always is taken: no value (NULL).
    CString RefusalOf(const CString& text) const;
    // The text of a stored row: normalised as SetValueText does, but what a
    // file holds is kept even where a user's text would be refused, so that
    // reading and writing the row back loses nothing. Not changed.
    void SetStoredText(const CString& text);
    // SetStoredText of column `column` of a stored row; a REAL of a DOUBLE
    // field is written from its number (SQLite's own rendering keeps 15
    // significant digits, which not every double reads back from). A cell
    // the field's text would not write back as it is (a text in a number
    // column, an empty text, a text longer than its width, a BOOL other than
    // T or F, a date that is none) is kept as the file holds it.
    void SetStoredColumn(CSQLiteStatement& stmt, int column);

    // Whether SetValueText gave the value since it was read or last written.
    bool IsChanged() const { return m_bChanged; }
    // The value's row now holds it.
    void MarkWritten() { m_bChanged = false; }
    // Whether the value is a row's cell kept as the file holds it.
    bool IsKeptAsStored() const { return m_pKept && !m_bChanged; }

    // The value as an SQL literal: NULL when GetValueText is empty, else the text
    // in single quotes with every quote doubled (a kept cell as the file holds it).
    CString GetSqlText() const;
    // Binds the value to parameter `index` (0-based) of `stmt`: NULL when
    // GetValueText is empty, else that text whole (a zero byte included); a
    // kept cell as the file holds it.
    void BindValue(CSQLiteStatement& stmt, int index) const;
    // The same, a text bound from `text`, which must outlive the statement's
    // step: no copy is made.
    void BindValue(CSQLiteStatement& stmt, int index, CString& text) const;

    // A whole number as a user writes it: an optional sign and digits, nothing
    // else (no blanks); false also for one beyond 64 bits.
    static bool ReadWholeNumber(std::string_view text, long long& value);

    // The text a DOUBLE field holds for `value`: "%f" where it reads back as
    // `value`, else the shortest text that does.
    static CString DoubleText(double value);
    // The text a DOUBLE field holds after SetValueText of SQLite's rendering of
    // the REAL `value`, worked out from the number alone; false, with `text`
    // unchanged, for a value where the two could differ (only the rendering
    // will do then). True for finite values below 10^9 that are whole 64ths:
    // SQLite renders those exactly, having at most 15 significant digits.
    static bool DoubleFieldText(double value, CString& text);

private:
    // A row's cell as SQLite gave it (storage class and value).
    struct KeptCell {
        int type = 0;
        long long integer = 0;
        double real = 0;
        std::string bytes;   // a text or a BLOB
    };
    void Keep(CSQLiteStatement& stmt, int column, int type);

    CMapField m_field;
    CString m_value;
    std::shared_ptr<const KeptCell> m_pKept;
    bool m_bChanged = false;
};
