// Image objects in layer rows: the property record (292 bytes and 16 per
// control point) round-trips, the encoded image is written back as it was
// read, and an empty image leaves mapeGeoData NULL.
#include "tests/model/objects/LayerTestSupport.h"

#include "model/objects/MapImage.h"
#include "raster/stream/RasterStream.h"

#include <cstdlib>

namespace {

Bytes ImageRecord(int controlPoints)
{
    CMapStyle style;
    style.SetPenColor(RGB(4, 5, 6));
    // The style record comes first, then bytes 0-3 and 268-271 are overwritten by Scribble. Flag,
    // colour, brightness, contrast and format sit at 272-288, followed by 24 bytes per point:
    // image x and y as dwords, then map x and y as doubles.
    Bytes record(292 + 24 * controlPoints, 0);
    style.WriteRecord(record.data());
    Scribble(record, 0, 4);
    Scribble(record, 268, 4);
    MapRecord::PutDword(record.data() + 272, 1);
    MapRecord::PutDword(record.data() + 276, RGB(1, 2, 3));
    // -20 goes in as its two's-complement dword and comes back as -20.
    MapRecord::PutDword(record.data() + 280, (DWORD)-20);
    MapRecord::PutDword(record.data() + 284, 35);
    MapRecord::PutDword(record.data() + 288, 3);
    for (int i = 0; i < controlPoints; ++i) {
        BYTE* p = record.data() + 292 + 24 * i;
        // Point 1 holds image (93, 50) and map (391235.5678, -2001.25), which the tail check below
        // reads back.
        MapRecord::PutDword(p, (DWORD)(i * 100 - 7));
        MapRecord::PutDword(p + 4, (DWORD)(i * 50));
        MapRecord::PutDouble(p + 8, 391234.5678 + i);
        MapRecord::PutDouble(p + 16, -2000.25 - i);
    }
    return record;
}

const Bytes kPicture{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 1, 2, 3};

class ImageRows : public LayerFile {};

TEST_F(ImageRows, PropertyRecordRoundTripsWithItsControlPoints)
{
    const Bytes record = ImageRecord(2);
    // 340 = 292 + 24 * 2.
    ASSERT_EQ(record.size(), 340u);
    InsertRow(5, MAP_OBJECT_IMAGE, record, RectRecord(0, 0, 200, 100), kPicture);
    CMapImage image;
    LoadRow(&image, 5);
    EXPECT_EQ(image.GetTransparent(), 1);
    EXPECT_EQ(image.GetTransparentColor(), RGB(1, 2, 3));
    EXPECT_EQ(image.m_nBrightness, -20);
    EXPECT_EQ(image.m_nContrast, 35);
    EXPECT_EQ(image.GetImageFormat(), 3);
    ASSERT_EQ(image.GetControlPoints().GetCount(), 2);
    EXPECT_EQ(image.GetControlPoints().GetTail().imageX, 93);
    // CFloatPoint is built from the same doubles on both sides, so the floats match exactly.
    EXPECT_EQ(image.GetControlPoints().GetTail().mapPoint, CFloatPoint(391235.5678, -2001.25));
    EXPECT_EQ(image.GetStyle()->GetPenColor(), RGB(4, 5, 6));
    EXPECT_FALSE(image.GetStyle()->IsModified());

    // Marking the style modified makes SaveChanges write the property record again.
    image.GetStyle()->SetModified(true);
    image.SaveChanges();
    const Bytes stored = *Blob("mapeProperty", 5);
    ASSERT_EQ(stored.size(), record.size());
    // Bytes 0-3 and 268-271, the ones Scribble changed, are left out of the comparison; the rest
    // comes back as written.
    EXPECT_TRUE(std::equal(record.begin() + 4, record.begin() + 268, stored.begin() + 4));
    EXPECT_TRUE(std::equal(record.begin() + 272, record.end(), stored.begin() + 272));
    EXPECT_EQ(Blob("mapeGeoData", 5), kPicture);   // never rewritten by a save
}

TEST_F(ImageRows, ShortRecordsAreNotReadPastTheirEnd)
{
    struct Case {
        size_t size;
        bool read;
        int points;
    };
    // Under 292 bytes nothing is read and the format stays 0; 292 and 300 hold only the fixed
    // part; 316 = 292 + 24 holds one whole point; and at 339 the second point is incomplete and
    // not read.
    const Case cases[] = {{291, false, 0}, {292, true, 0}, {300, true, 0}, {316, true, 1}, {339, true, 1}};
    int id = 10;
    for (const Case& c : cases) {
        Bytes record = ImageRecord(2);
        record.resize(c.size);
        // No picture bytes: only the record is under test.
        InsertRow(id, MAP_OBJECT_IMAGE, record, RectRecord(0, 0, 1, 1), std::nullopt);
        CMapImage image;
        LoadRow(&image, id++);
        EXPECT_EQ(image.GetImageFormat(), c.read ? 3 : 0) << c.size;
        EXPECT_EQ(image.GetControlPoints().GetCount(), c.points) << c.size;
    }
}

TEST_F(ImageRows, EncodeWritesTheStoredBytesAndFailsForAnEmptyImage)
{
    InsertRow(6, MAP_OBJECT_IMAGE, ImageRecord(0), RectRecord(0, 0, 1, 1), kPicture);
    CMapImage image;
    LoadRow(&image, 6);
    CRasterMemStream file;
    ASSERT_TRUE(file.Open());
    ASSERT_TRUE(image.EncodeImage(file));
    ASSERT_EQ(file.Size(), (long)kPicture.size());
    // The test frees the buffer with std::free, so GetBuffer(true) hands it over.
    BYTE* bytes = file.GetBuffer(true);
    EXPECT_TRUE(std::equal(kPicture.begin(), kPicture.end(), bytes));
    std::free(bytes);

    CMapImage empty;
    CRasterMemStream none;
    none.Open();
    // An image with no picture fails to encode and writes nothing.
    EXPECT_FALSE(empty.EncodeImage(none));
    EXPECT_EQ(none.Size(), 0);
}

TEST_F(ImageRows, FirstInsertStoresTheEncodedImageOrNull)
{
    InsertRow(6, MAP_OBJECT_IMAGE, ImageRecord(1), RectRecord(0, 0, 1, 1), kPicture);
    CMapImage loaded;
    LoadRow(&loaded, 6);
    // Cloning into the layer inserts a new row holding the picture bytes as read, and a 316-byte
    // record for its one point.
    std::unique_ptr<CMapObject> copy(loaded.Clone(layer));
    EXPECT_EQ(Blob("mapeGeoData", copy->GetMapeID()), kPicture);
    EXPECT_EQ(Blob("mapeProperty", copy->GetMapeID())->size(), 316u);

    std::unique_ptr<CMapImage> empty(new CMapImage);
    layer->AddObject(empty.get(), TRUE);
    // An image with no picture leaves mapeGeoData NULL, yet its record still takes
    // g_lastTransparentColor at offset 276.
    EXPECT_EQ(Blob("mapeGeoData", empty->GetMapeID()), std::nullopt);
    EXPECT_EQ(DwordAt(*Blob("mapeProperty", empty->GetMapeID()), 276), g_lastTransparentColor);
}

}
