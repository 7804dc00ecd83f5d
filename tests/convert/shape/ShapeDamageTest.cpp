// Shapefiles that cannot be read whole: the import names what could not be
// read, reports no success and leaves no layer file behind.
#include "tests/convert/shape/ShapeTestSupport.h"

#include <filesystem>

using namespace shapetest;
using testsupport::TempFolder;

namespace {

class ShapeDamage : public ShapeTest {};

void Cut(const CString& path, size_t keep)
{
    std::filesystem::resize_file(std::string(path), keep);
}

}

TEST_F(ShapeDamage, FilesThatCannotBeReadAreNamedAndWriteNothing)
{
    // Each case damages one freshly written file, then lists texts that must all appear in the one
    // message box; for ".dbf cut", 65 + 2 * 7 + 3 = 82 bytes keeps the header, two whole records
    // and 3 bytes of the third.
    struct Case {
        const char* name;
        // A plain function pointer, so each damage is a capture-free lambda that gets its folder
        // as an argument.
        void (*damage)(const TempFolder& folder);
        std::vector<const char*> said;
    } cases[] = {
        {"empty .shp", [](const TempFolder& f) { Cut(f.File("d.shp"), 0); }, {"d.shp is empty"}},
        {"header cut", [](const TempFolder& f) { Cut(f.File("d.shp"), 60); }, {"d.shp could not be read"}},
        {"no .shx", [](const TempFolder& f) { std::filesystem::remove(std::string(f.File("d.shx"))); },
         {"d.shp has no index file", "d.shx"}},
        {".shx cut", [](const TempFolder& f) { Cut(f.File("d.shx"), 80); }, {"d.shp could not be read"}},
        {".dbf cut", [](const TempFolder& f) { Cut(f.File("d.dbf"), 65 + 2 * 7 + 3); },
         {"d.dbf ends before its record 2", "records 2 to 3 (of 4)"}},
        {".dbf header only", [](const TempFolder& f) { Cut(f.File("d.dbf"), 20); }, {"d.dbf could not be read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so one case's damaged or leftover files cannot reach the
        // next.
        TempFolder folder("shapedamage");
        const CString shp = folder.File("d.shp");
        WriteShapes(shp, SHPT_POINT,
                    {Make(SHPT_POINT, {1, 1}), Make(SHPT_POINT, {2, 2}), Make(SHPT_POINT, {3, 3}),
                     Make(SHPT_POINT, {4, 4})});
        // 65 header bytes (one field), 7 bytes a record.
        WriteDbf(shp, {{"Name", FTString, 6, 0}}, {{"a"}, {"b"}, {"c"}, {"d"}});
        // Damage comes only after the .shp, .shx and .dbf are all written whole.
        c.damage(folder);
        const CString layerPath = folder.File("d.klz");
        maptest::FakeMapWindow window;
        ModalRecorder answers;
        EXPECT_EQ(ImportShapeFileToLayerFile(&window, shp, layerPath, FALSE), ShapeImportResult::kFailed);
        // Exactly one box: the failure is reported once, not once for each file.
        ASSERT_EQ(answers.Boxes().size(), 1u);
        for (const char* said : c.said)
            EXPECT_NE(std::string(answers.Boxes()[0].text).find(said), std::string::npos) << answers.Boxes()[0].text;
        EXPECT_NE(std::string(answers.Boxes()[0].text).find("No layer file was written."), std::string::npos);
        // Nothing half-made: no layer file, no temporary one, no notification.
        EXPECT_FALSE(std::filesystem::exists(std::string(layerPath)));
        // A temporary file next to the target must not survive the failed import either.
        EXPECT_FALSE(std::filesystem::exists(std::string(layerPath) + ".part"));
        // The window hears of nothing, since no layer was made.
        EXPECT_TRUE(window.notices.empty());
    }
}

TEST_F(ShapeDamage, AFailedImportLeavesAnOlderLayerFileAsItWas)
{
    TempFolder folder("shapedamage");
    const CString good = folder.File("good.shp");
    WriteShapes(good, SHPT_ARC, {Make(SHPT_ARC, {0, 0, 1, 1})});
    // A first, good import writes the layer file that the failing one must not touch; its text is
    // kept to compare.
    const CString layerPath = Import(folder, good, nullptr, "kept");
    const std::string before = FileText(std::string(layerPath));

    const CString bad = folder.File("bad.shp");
    WriteShapes(bad, SHPT_ARC, {Make(SHPT_ARC, {0, 0, 1, 1})});
    // Cutting the index to 10 bytes makes the second import fail before it could write.
    Cut(folder.File("bad.shx"), 10);
    ModalRecorder answers;
    // No window, and the same target path as the good import.
    EXPECT_EQ(ImportShapeFileToLayerFile(nullptr, bad, layerPath, FALSE), ShapeImportResult::kFailed);
    EXPECT_EQ(FileText(std::string(layerPath)), before);
}

// A .shp whose shapes end before its index says: the shapes not there are
// named, the others imported.
TEST_F(ShapeDamage, ShapesBeyondTheEndOfTheShpAreNamed)
{
    TempFolder folder("shapedamage");
    const CString shp = folder.File("short.shp");
    WriteShapes(shp, SHPT_POINT, {Make(SHPT_POINT, {1, 1}), Make(SHPT_POINT, {2, 2}), Make(SHPT_POINT, {3, 3})});
    // 100 header bytes, 28 bytes a point record: the third is cut.
    Cut(shp, 100 + 2 * 28 + 10);
    std::vector<CString> boxes;
    const CString layerPath = Import(folder, shp, &boxes);
    ASSERT_EQ(boxes.size(), 1u);
    // The cut third shape is named as number 2, so shapes are counted from zero.
    EXPECT_NE(std::string(boxes[0]).find("(shape number 2)"), std::string::npos) << boxes[0];
    // The two whole points are imported, each as type "5".
    EXPECT_EQ(Types(layerPath), (std::vector<std::string>{"5", "5"}));
}
