// Attribute fields: archive form, type names and the SQL column definitions.
#include "core/MapField.h"

#include "core/SQLiteDatabase.h"

#include "platform/base/CArchive.h"

namespace {
// The object table's own columns, which no field's column may take.
const char* const kObjectTableColumns[] = {"mapeID",         "mapeLabelProp", "mapeLabelText",
                                           "mapeProperty",   "mapeBoundary",  "mapeGeoData",
                                           "mapeObjectType", "mapeAttribute", "mapeSelHandle"};
} // namespace

CMapField::CMapField(const CString& name, int type, int width) : m_name(name), m_width(width), m_type(type) {}

// A loaded field has no stored column: its column name comes again from its name through
// MakeSafeColumnName.
void CMapField::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << (SHORT)m_type;
        ar << (LONG)m_width;
        ar << m_name;
    } else {
        SHORT type = 0;
        LONG width = 0;
        ar >> type;
        ar >> width;
        ar >> m_name;
        m_type = type;
        m_width = width;
        m_pStored.reset();
    }
}

// The stored column plays no part, so a field read from a table equals one built from the same
// name, width and type.
BOOL CMapField::IsEqual(const CMapField& other) const
{
    return m_name == other.m_name && m_width == other.m_width && m_type == other.m_type;
}

BOOL CMapField::IsDifferent(const CMapField& other) const { return !IsEqual(other); }

// Any other name, such as "float", falls through to STRING.
void CMapField::TypeFromName(const CString& name)
{
    CString upper = name;
    upper.MakeUpper();
    if (upper == "SHORT")
        m_type = FIELD_TYPE_SHORT;
    else if (upper == "INTEGER")
        m_type = FIELD_TYPE_INTEGER;
    else if (upper == "DOUBLE")
        m_type = FIELD_TYPE_DOUBLE;
    else if (upper == "BOOL")
        m_type = FIELD_TYPE_BOOL;
    else if (upper == "DATE")
        m_type = FIELD_TYPE_DATE;
    else
        m_type = FIELD_TYPE_STRING;
}

CString CMapField::GetTypeName() const
{
    switch (m_type) {
    case FIELD_TYPE_SHORT:
        return "SHORT";
    case FIELD_TYPE_INTEGER:
        return "INTEGER";
    case FIELD_TYPE_DOUBLE:
        return "DOUBLE";
    case FIELD_TYPE_BOOL:
        return "BOOL";
    case FIELD_TYPE_DATE:
        return "DATE";
    default:
        return "STRING";
    }
}

// The default branch covers STRING and any unknown code: width 20 gives " VARCHAR(20)".
CString CMapField::GetSqlTypeSuffix() const
{
    switch (m_type) {
    case FIELD_TYPE_SHORT:
        return " SMALLINT";
    case FIELD_TYPE_INTEGER:
        return " INT";
    case FIELD_TYPE_DOUBLE:
        return " DOUBLE";
    case FIELD_TYPE_BOOL:
        return " BOOL";
    case FIELD_TYPE_DATE:
        return " DATE";
    default: {
        CString s;
        s.Format(" VARCHAR(%i)", (int)m_width);
        return s;
    }
    }
}

void CMapField::SetStoredColumn(const CString& column, const CString& declared)
{
    // The StoredColumn is const and shared, so every copy of the field points to the same record,
    // and a new call replaces only this copy's pointer.
    m_pStored = std::make_shared<const StoredColumn>(StoredColumn{column, declared});
}

CString CMapField::GetColumnName() const
{
    if (m_pStored)
        return m_pStored->name;
    CString name = m_name;
    MakeSafeColumnName(name);
    return name;
}

// With a stored column, its declared type is used instead of one derived from m_type. An empty
// declaration gives the name alone, as the file declared it.
CString CMapField::GetColumnDefinition() const
{
    if (!m_pStored)
        return SqlColumnName(GetColumnName()) + GetSqlTypeSuffix();
    const CString& declared = m_pStored->declared;
    return SqlColumnName(m_pStored->name) + (declared.IsEmpty() ? CString() : " " + SqlTypeName(declared));
}

bool CMapField::IsObjectTableColumn(const CString& column)
{
    // Compares ignoring case.
    for (const char* r : kObjectTableColumns)
        if (column.CompareNoCase(r) == 0)
            return true;
    return false;
}

int CMapField::MakeSafeColumnName(CString& name)
{
    // The order matters: trailing blanks, '?' and '%' are trimmed before the replacements, so they
    // vanish rather than becoming '_'. For example, "Depth %" loses its '%', and its remaining
    // blank then becomes '_', giving "Depth_".
    name.TrimRight();
    name.Replace('#', '_');
    name.TrimRight('?');
    name.Replace('?', '_');
    name.TrimRight('%');
    name.Replace('%', '_');
    name.Replace(' ', '_');
    name.Replace('-', '_');
    name.Replace('.', '_');
    // An exact-case match against the object table's columns: "mapeID" becomes "mapeID_" and the
    // result is 1.
    for (const char* r : kObjectTableColumns) {
        if (name == r) {
            name += "_";
            return 1;
        }
    }
    return 0;
}
