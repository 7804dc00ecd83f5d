// Dates, logicals and numbers of a .dbf through an import and an export, the
// export read by OGR: no value stays no value ('?', blanks, a date of zeros),
// Y and N are truth values, and a value its field cannot hold is imported as
// none and named, never as another.
#include "tests/convert/shape/ShapeTestSupport.h"

#include <cstring>

using namespace shapetest;
using testsupport::TempFolder;

namespace {

class DbfValueTypes : public ShapeTest {};

// A .dbf beside `shp` of these native columns, each record's values written
// as the bytes given (padded with blanks), as any writer may leave them.
void WriteRawDbf(const CString& shp, const std::vector<std::pair<std::string, std::pair<char, std::pair<int, int>>>>& columns,
                 const std::vector<std::vector<std::string>>& rows)
{
    DBFHandle dbf = DBFCreate(shp);
    ASSERT_NE(dbf, nullptr);
    for (const auto& [name, kind] : columns)
        ASSERT_GE(DBFAddNativeFieldType(dbf, name.c_str(), kind.first, kind.second.first, kind.second.second), 0);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            std::string value = rows[r][c];
            value.resize((size_t)columns[c].second.second.first, ' ');
            ASSERT_TRUE(DBFWriteAttributeDirectly(dbf, (int)r, (int)c, value.data()));
        }
    }
    DBFClose(dbf);
}

TEST_F(DbfValueTypes, DatesLogicalsAndNumbersRoundTripAndOgrReadsThem)
{
    TempFolder folder("dbftypes");
    const CString shp = folder.File("typed.shp");
    std::vector<Shape> points;
    for (int i = 0; i < 8; ++i)
        points.push_back(Make(SHPT_POINT, {(double)i, (double)i}));
    WriteShapes(shp, SHPT_POINT, points);
    WriteRawDbf(shp, {{"Day", {'D', {8, 0}}}, {"Flag", {'L', {1, 0}}}, {"Count", {'N', {6, 0}}},
                      {"Ratio", {'N', {10, 2}}}},
                {
                    {"20240229", "T", "12", "1.50"},
                    {"", "F", "-3", "0.25"},
                    {"00000000", "?", "", ""},
                    {"19991231", "Y", "7", "-2.00"},
                    {"20230229", "N", "1e400", "1e400"},
                    {"00010101", "y", "0", "0.00"},
                    {"99991231", "n", "*****", "**********"},
                    {"2024-1-1", "X", "12abc", "x"},
                });

    std::vector<CString> boxes;
    const CString layerPath = Import(folder, shp, &boxes);
    {
        OpenedLayer opened(layerPath);
        CMapLayer* layer = opened.layer;
        ASSERT_EQ(layer->GetFieldCount(), 4);
        EXPECT_EQ(layer->GetField(0).GetType(), FIELD_TYPE_DATE);
        EXPECT_EQ(layer->GetField(1).GetType(), FIELD_TYPE_BOOL);
        EXPECT_EQ(layer->GetField(2).GetType(), FIELD_TYPE_INTEGER);
        EXPECT_EQ(layer->GetField(3).GetType(), FIELD_TYPE_DOUBLE);
        std::vector<std::string> values;
        for (POSITION pos = layer->GetPointObjects().GetHeadPosition(); pos;) {
            CMapObject* node = layer->GetPointObjects().GetNext(pos);
            std::string row;
            for (int f = 0; f < 4; ++f)
                row += std::string(f ? "|" : "") + node->GetAttributeText(f).GetString();
            values.push_back(row);
        }
        EXPECT_EQ(values, (std::vector<std::string>{
                              "2024-02-29|T|12|1.500000",
                              "|F|-3|0.250000",
                              "|||",
                              "1999-12-31|T|7|-2.000000",
                              "|F||",
                              "0001-01-01|T|0|0.000000",
                              "9999-12-31|F||",
                              "|||",
                          }));
    }
    RawFile raw(layerPath);
    EXPECT_EQ(raw.Text("select sql from sqlite_master where name='_MapMetaData'"),
              "CREATE TABLE _MapMetaData (mapeID INTEGER PRIMARY KEY,Day DATE,Flag BOOL,Count INT,Ratio DOUBLE)");
    EXPECT_EQ(raw.Column("select quote(Day)||quote(Flag) from _MapMetaData order by mapeID")[2], "NULLNULL");

    // The values no field could hold are named once, with the field and what it takes.
    ASSERT_EQ(boxes.size(), 1u);
    const std::string told = boxes[0].GetString();
    EXPECT_NE(told.find("7 value(s)"), std::string::npos) << told;
    EXPECT_NE(told.find("\"20230229\" does not fit the field Day (DATE)"), std::string::npos) << told;
    EXPECT_NE(told.find("\"X\" does not fit the field Flag (BOOL)"), std::string::npos) << told;
    EXPECT_NE(told.find("\"1e400\" does not fit the field Count (INTEGER)"), std::string::npos) << told;
    EXPECT_NE(told.find("\"1e400\" does not fit the field Ratio (DOUBLE)"), std::string::npos) << told;
    EXPECT_NE(told.find("Record number 4, 7."), std::string::npos) << told;

    // Exported, dates are a date column and logicals a logical one (which
    // this GDAL reads as texts); OGR reads no value as null.
    CMapModel map;
    const CString out = folder.File("out.shp");
    {
        ModalRecorder answers;
        ASSERT_EQ(ExportLayerFileToShapeFile(&map, layerPath, out), ShapeExportResult::kWritten);
    }
    DBFHandle dbf = DBFOpen(out, "rb");
    ASSERT_NE(dbf, nullptr);
    EXPECT_EQ(DBFGetNativeFieldType(dbf, 0), 'D');
    EXPECT_EQ(DBFGetNativeFieldType(dbf, 1), 'L');
    // No value is a blank, never F or a date of zeros.
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 2, 0), "");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 2, 1), "");
    EXPECT_STREQ(DBFReadStringAttribute(dbf, 1, 1), "F");
    DBFClose(dbf);
    const OgrLayerSummary read = ReadWithOgr(out);
    ASSERT_EQ(read.fieldTypes.size(), 4u);
    EXPECT_EQ(read.fieldTypes[0].rfind("Day:Date:", 0), 0u) << read.fieldTypes[0];
    EXPECT_EQ(read.fieldTypes[1].rfind("Flag:", 0), 0u) << read.fieldTypes[1];
    std::vector<std::string> rows;
    for (const OgrFeature& row : read.rows)
        rows.push_back(row.values[0] + "|" + row.values[1] + "|" + row.values[2] + "|" +
                       (std::isnan(row.reals[3]) ? "(null)" : std::to_string(row.reals[3])));
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "2024/02/29|T|12|1.500000",
                        "(null)|F|-3|0.250000",
                        "(null)|(null)|(null)|(null)",
                        "1999/12/31|T|7|-2.000000",
                        "(null)|F|(null)|(null)",
                        "0001/01/01|T|0|0.000000",
                        "9999/12/31|F|(null)|(null)",
                        "(null)|(null)|(null)|(null)",
                    }));

    // Imported again, the export gives the same values.
    const CString again = Import(folder, out, nullptr, "again");
    EXPECT_EQ(RawFile(again).Column("select quote(Day)||'|'||quote(Flag)||'|'||quote(Count) from _MapMetaData "
                                    "order by mapeID"),
              raw.Column("select quote(Day)||'|'||quote(Flag)||'|'||quote(Count) from _MapMetaData order by mapeID"));
}

} // namespace
