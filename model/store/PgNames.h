// Names in a statement for the server: every schema, table and column name
// goes in as a quoted identifier, whatever it holds (a table named
// `a"; drop table b; --` is a name, nothing more); values are never pasted
// in, they are bound (PgConnection.h).
#pragma once

#include "platform/base/Afx.h"

#include <string>

// `name` in double quotes, each double quote doubled.
std::string QuoteIdentifier(const CString& name);
// "schema"."table", or "table" alone for an empty schema.
std::string QualifiedTable(const CString& schema, const CString& table);

// The columns every table this program makes holds beside the attribute
// fields' columns.
namespace PgLayerColumns {
constexpr const char* kId = "id";
constexpr const char* kGeometry = "geom";
constexpr const char* kVersion = "row_version";
constexpr const char* kEditor = "edited_by";
constexpr const char* kEdited = "edited_at";
// The object's records, as a layer file keeps them (prefix kv_).
constexpr const char* kKind = "kv_kind";
constexpr const char* kLabelRecord = "kv_label_record";
constexpr const char* kLabelText = "kv_label_text";
constexpr const char* kStyleRecord = "kv_style_record";
constexpr const char* kBoundary = "kv_boundary";
constexpr const char* kGeometryRecord = "kv_geometry_record";
constexpr const char* kAttribute = "kv_attribute";
constexpr const char* kActiveHandle = "kv_active_handle";
}

// The column of an attribute field: its name, with "_" appended when it is
// one of the columns above and "f_" put before it when it starts with "kv_",
// so that a field never takes a column the layout needs.
CString FieldColumnName(const CString& fieldName);
