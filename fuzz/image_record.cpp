// Fuzz target: the stored row of an image object. The input is its mapeProperty
// record (read alone in both layouts of positions, in a row in doubles), optionally followed by the marker "KVGD" and its mapeGeoData (the
// picture's file bytes). The record is read and written back; the whole row is
// read through LoadFromRow from an in-memory table, drawn, picked and cloned,
// and written again: the rewritten property record and picture must be the
// ones read.
#include "fuzz/FuzzTarget.h"

#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "model/objects/MapImage.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/testing/FuzzPlatform.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
constexpr uint8_t kMarker[4] = {'K', 'V', 'G', 'D'};

std::vector<BYTE> ColumnBytes(CSQLiteStatement& stmt, int column)
{
    const BYTE* data = static_cast<const BYTE*>(stmt.ColumnBlob(column));
    return data ? std::vector<BYTE>(data, data + stmt.ColumnBytes(column)) : std::vector<BYTE>();
}

void CheckRow(const uint8_t* property, size_t propertySize, const uint8_t* geo, size_t geoSize)
{
    CSQLiteDatabase db;
    if (db.Open(":memory:") != SQLITE_OK)
        return;
    db.ExecuteChecked("create table row(mapeID integer, mapeLabelProp blob, mapeLabelText text, mapeProperty blob,"
                      " mapeBoundary blob, mapeGeoData blob, mapeType integer, mapeAttribute integer,"
                      " mapeSelHandle integer);");
    CSQLiteStatement insert;
    if (db.Prepare("insert into row values (1, NULL, NULL, ?, ?, ?, 13, 0, -1);", insert) != SQLITE_OK)
        return;
    insert.BindBlob(0, property, (int)propertySize, SQLITE_TRANSIENT);
    const CDoubleRect::Record boundary = CDoubleRect(0.0, 0.0, 40.0, 30.0).ToRecord();
    insert.BindBlob(1, boundary.data(), CDoubleRect::kRecordSize, SQLITE_TRANSIENT);
    if (geoSize > 0)
        insert.BindBlob(2, geo, (int)geoSize, SQLITE_TRANSIENT);
    insert.Execute();

    CSQLiteStatement query;
    if (db.Prepare("select * from row;", query) != SQLITE_OK || query.Step() != SQLITE_ROW)
        return;
    CMapImage image;
    image.LoadFromRow(&query);

    // Drawn, picked and lit as the map and the registration do.
    CDC dc;
    CBitmap bitmap;
    if (dc.CreateCompatibleDC(nullptr) && bitmap.CreateBitmap(48, 48, 1, 32, nullptr)) {
        CBitmap* old = dc.SelectObject(&bitmap);
        const RECT client{0, 0, 48, 48};
        double x = 0, y = 0, zoom = 1;
        image.Draw(&dc, &client, &x, &y, &zoom);
        image.DrawPreview(&dc, 0, 0, 0, 0, 48, 48, 7, -3);
        image.DrawControlPoints(&dc, 0, 0, 0, 0, 48, 48, image.GetControlPoints());
        dc.SelectObject(old);
    }
    const CSize size = image.GetImageSize();
    image.GetPixelColor(size.cx - 1, 0);
    image.GetPixelColor(0, size.cy - 1);
    image.AdjustLight(-7, 3);
    std::unique_ptr<CMapObject> clone(image.Clone(nullptr));

    // The row written again holds what was read.
    std::vector<BYTE> record;
    FuzzCheck(image.WritePropertyColumn(record), "an image writes its record");
    std::vector<BYTE> stored = ColumnBytes(query, 3);
    if (stored.size() >= (size_t)CMapImage::kRecordHeaderSize) {
        const size_t whole = CMapImage::kRecordHeaderSize
                             + (stored.size() - CMapImage::kRecordHeaderSize)
                                   / CImageControlPoint::RecordSize(VertexLayout::Double)
                                   * CImageControlPoint::RecordSize(VertexLayout::Double);
        stored.resize(whole);
        // The style's reserved words are not kept; the image's own fields are.
        FuzzCheck(record.size() == stored.size()
                      && std::equal(record.begin() + CMapStyle::kRecordSize, record.end(),
                                    stored.begin() + CMapStyle::kRecordSize),
                  "image row property round trip");
    }
    CSQLiteStatement rewrite;
    if (db.Prepare("insert into row values (2, NULL, NULL, NULL, NULL, ?, 13, 0, -1);", rewrite) != SQLITE_OK)
        return;
    clone->AttachGeometry();
    clone->BindGeometryColumn(rewrite, 0);
    rewrite.Execute();
    CSQLiteStatement check;
    // Decoded or not, the picture's bytes go back as they came.
    if (geoSize > 0 && db.Prepare("select mapeGeoData from row where mapeID = 2;", check) == SQLITE_OK
        && check.Step() == SQLITE_ROW)
        FuzzCheck(ColumnBytes(check, 0) == std::vector<BYTE>(geo, geo + geoSize), "image row picture kept");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartFuzzPlatform();
    const uint8_t* end = data + size;
    const uint8_t* marker = std::search(data, end, std::begin(kMarker), std::end(kMarker));
    const size_t propertySize = (size_t)(marker - data);
    const uint8_t* geo = marker == end ? end : marker + sizeof(kMarker);

    // Read in either layout of positions, written in doubles.
    for (const VertexLayout layout : {VertexLayout::Float, VertexLayout::Double}) {
        CMapImage image;
        if (!image.ReadPropertyRecord(data, (int)propertySize, layout))
            continue;
        const std::vector<BYTE> first = image.GetPropertyColumn();
        CMapImage again;
        FuzzCheck(again.ReadPropertyRecord(first.data(), (int)first.size(), VertexLayout::Double) != FALSE,
                  "a written image record reads back");
        const std::vector<BYTE> second = again.GetPropertyColumn();
        FuzzCheck(first == second, "image record round trip");
    }
    CheckRow(data, propertySize, geo, (size_t)(end - geo));
    return 0;
}
