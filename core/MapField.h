// One attribute field of a layer: name, type and width (the text length of
// STRING fields). A layer's fields are the columns of its _MapMetaData table.
#pragma once

#include "platform/base/Afx.h"

#include <memory>

class CArchive;

// Field type codes, as stored in archives and shown by GetTypeName. The codes
// are a stored format: a new type takes the next code.
enum MapFieldType {
    FIELD_TYPE_SHORT = 0,
    FIELD_TYPE_INTEGER = 1,
    FIELD_TYPE_DOUBLE = 2,
    FIELD_TYPE_STRING = 3,
    FIELD_TYPE_BOOL = 4,
    // A calendar date, held as ISO 8601 text (YYYY-MM-DD).
    FIELD_TYPE_DATE = 5,
};

class CMapField {
public:
    CMapField(const CString& name, int type, int width);
    CMapField(const CMapField&) = default;
    CMapField& operator=(const CMapField&) = default;
    virtual ~CMapField() = default;

    // Archive form: type code (16-bit), width (32-bit), name (class-library string).
    virtual void Serialize(CArchive& ar);
    // Same name (case-sensitive), width and type.
    virtual BOOL IsEqual(const CMapField& other) const;
    virtual BOOL IsDifferent(const CMapField& other) const;

    void SetName(const CString& name) { m_name = name; }
    CString GetName() const { return m_name; }
    void SetType(int type) { m_type = type; }
    int GetType() const { return m_type; }
    void SetWidth(int width) { m_width = width; }
    int GetWidth() const { return m_width; }

    // "SHORT", "INTEGER", "DOUBLE", "BOOL", "DATE" in any case; anything else is STRING.
    void TypeFromName(const CString& name);
    // "STRING" for 3 and for any code outside the table.
    CString GetTypeName() const;
    // Column type of the field in _MapMetaData, with its leading blank:
    // " SMALLINT", " INT", " DOUBLE", " VARCHAR(width)", " BOOL" or " DATE".
    CString GetSqlTypeSuffix() const;

    // A field read from a table keeps the column it came from as the file
    // declares it: SQL names that column as it stands (a name of blanks or
    // commas included), and a rebuilt table declares it as before, so that
    // its values keep their affinity.
    void SetStoredColumn(const CString& column, const CString& declared);
    bool HasStoredColumn() const { return m_pStored != nullptr; }
    // The name of the field's column: the stored one, else the name made safe.
    CString GetColumnName() const;
    // The column's definition in a CREATE TABLE: its name as SQL takes it and
    // its declared type (the stored one, else GetSqlTypeSuffix).
    CString GetColumnDefinition() const;
    // The column name of a field name: trailing blanks, '?' and '%' removed,
    // other '#', '?', '%', ' ', '-', '.' replaced by '_', and '_' appended to a
    // name of the object table's own columns (the result then 1, else 0).
    static int MakeSafeColumnName(CString& name);
    // Whether `column` names one of the object table's own columns in any
    // case (SQLite's names ignore it): a field's column so named would clash.
    static bool IsObjectTableColumn(const CString& column);

private:
    struct StoredColumn {
        CString name, declared;
    };
    CString m_name;
    LONG m_width;
    LONG m_type;
    // Shared by the copies every value of the field holds.
    std::shared_ptr<const StoredColumn> m_pStored;
};
