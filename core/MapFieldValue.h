// One attribute value of an object with a copy of its field's definition. Values
// are held as text and normalised by the field type when read or written.
#pragma once

#include "core/MapField.h"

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
    // SHORT "%d", INTEGER a 64-bit decimal, DOUBLE "%f" where that gives the
    // number back and its shortest exact text where not (DoubleText), STRING
    // cut to the width, BOOL "T"/"F"; an empty number stays empty (NULL in the
    // file).
    CString GetValueText() const;
    // Stores `text` normalised by the field type (BOOL: "T" only for "T" or "TRUE").
    // A number a DOUBLE field cannot hold (1e400, inf, nan) is refused: false,
    // the value unchanged (AcceptsText tells beforehand).
    bool SetValueText(const CString& text);
    // Whether SetValueText takes `text`.
    bool AcceptsText(const CString& text) const;
    // The text of a stored row: normalised as SetValueText does, but what a
    // file holds is kept even where a user's text would be refused, so that
    // reading and writing the row back loses nothing.
    void SetStoredText(const CString& text);
    // SetStoredText of column `column` of a stored row; a REAL of a DOUBLE
    // field is written from its number (SQLite's own rendering keeps 15
    // significant digits, which not every double reads back from).
    void SetStoredColumn(CSQLiteStatement& stmt, int column);

    // The value as an SQL literal: NULL when GetValueText is empty, else the text
    // in single quotes with every quote doubled.
    CString GetSqlText() const;
    // Binds the value to parameter `index` (0-based) of `stmt`: NULL when
    // GetValueText is empty, else that text whole (a zero byte included).
    void BindValue(CSQLiteStatement& stmt, int index) const;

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
    CMapField m_field;
    CString m_value;
};
