// A layer opened read-only (its file held by another map, stating a version
// its records are not laid out in, of an old version that could not be
// upgraded, or write-protected) refuses every write a user can start on it in words that name
// the layer and say why, not in SQLite's "attempt to write a readonly
// database"; its file keeps every byte, and nothing refused is leaked.
#include "tests/model/layers/LayersTestSupport.h"
#include "tests/model/layers/OldLayerFile.h"

#include "core/SQLiteException.h"
#include "model/polygons/MapPolygon.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

std::string FileBytes(const CString& path)
{
    std::ifstream in(path.GetString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ReadOnlyLayer : public LayerTest {
protected:
    void SetUp() override
    {
        LayerTest::SetUp();
        AddObjects();
    }
    void AddObjects()
    {
        auto polygon = std::make_unique<CMapPolygon>();
        for (const CFloatPoint& p : {CFloatPoint(10, 10), CFloatPoint(40, 10), CFloatPoint(40, 40.5)})
            polygon->AddPoint(p);
        layer->AddObject(polygon.get(), TRUE);
        polygonId = polygon->GetMapeID();
        auto* text = new CMapText;
        text->SetText("Gate");
        text->MoveTo(CFloatPoint(20, 30));
        layer->AddObject(text, TRUE);
        layer->SaveProperties();
    }

    // The file opened into a new layer of `map` and read-only for `cause`;
    // `holder` keeps the file open where that is the cause.
    CMapLayer* OpenReadOnly(const std::string& cause, CMapModel& map)
    {
        if (cause == "in use") {
            const int timeout = CSQLiteDatabase::GetBusyTimeout();
            CSQLiteDatabase::SetBusyTimeout(50);
            Open();
            EXPECT_TRUE(map.OpenLayer(path, nullptr));
            CSQLiteDatabase::SetBusyTimeout(timeout);
        } else {
            model.reset();
            if (cause == "not upgraded") {
                EXPECT_TRUE(oldlayer::MakeVersion211(path));
                // A rule of the file's own refuses the rewrite the upgrade is.
                CSQLiteDatabase db;
                EXPECT_EQ(db.Open(path), SQLITE_OK);
                db.ExecuteChecked("create trigger keep before update on _MapGeoData begin select raise(abort, 'kept'); end;");
            } else {
                // Records of the current layout under the version before it.
                CSQLiteDatabase db;
                EXPECT_EQ(db.Open(path), SQLITE_OK);
                db.ExecuteChecked("update _MapProperty set MapEVersion=211 where ROWID=1;");
            }
            EXPECT_TRUE(map.OpenLayer(path, nullptr));
        }
        CMapLayer* opened = map.GetLastLayer();
        EXPECT_TRUE(opened && opened->IsReadOnly());
        return opened;
    }

    // Every write of the table below on `readOnly` is refused in words that
    // name it and say that its file `why`, and the file keeps every byte.
    void ExpectWritesRefused(CMapLayer* readOnly, const std::string& why)
    {
        const std::string before = FileBytes(path);
        const std::unique_ptr<CMapObject> polygon(readOnly->LoadObject(polygonId, TRUE));
        ASSERT_TRUE(polygon);
        CMapText free;
        free.SetText("Copied");
        double zoom = 1;
        const struct {
            const char* name;
            std::function<void()> write;
        } writes[] = {
            // A refused copy of a text is deleted as that of any other kind is.
            {"text copied in", [&] { free.Clone(readOnly); }},
            {"polygon copied in", [&] { polygon->Clone(readOnly); }},
            {"object removed", [&] { readOnly->RemoveObject(polygon.get()); }},
            {"style changed",
             [&] {
                 polygon->GetOwnStyle()->SetBrushColor(RGB(1, 2, 3));
                 polygon->SaveChanges();
             }},
            {"moved", [&] { polygon->MoveBy(3, 4, &zoom); }},
        };
        const std::string said = "The layer Test is read-only: its file " + std::string(path.GetString()) + " " + why;
        for (const auto& write : writes) {
            SCOPED_TRACE(write.name);
            std::string message;
            try {
                write.write();
            } catch (const CSQLiteException& e) {
                message = e.GetMessage().GetString();
            }
            EXPECT_EQ(message.substr(0, said.size()), said);
            EXPECT_EQ(message.find("readonly database"), std::string::npos);
        }
        EXPECT_TRUE(FileBytes(path) == before);
    }

    int polygonId = -1;
};

TEST_F(ReadOnlyLayer, EveryWriteIsRefusedNamingTheLayerAndWhyAndChangesNothing)
{
    const struct {
        const char* cause;
        const char* why;
    } causes[] = {
        {"in use", "is in use by another map or program"},
        {"not upgraded", "could not be upgraded to the current version"},
        {"version not trusted", "states a version its records are not laid out in"},
    };
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.cause);
        CMapModel map;
        CMapLayer* readOnly = OpenReadOnly(cause.cause, map);
        ASSERT_TRUE(readOnly);
        ExpectWritesRefused(readOnly, cause.why);
        // A fresh file for the next cause.
        model.reset();
        std::filesystem::remove(path.GetString());
        LayerTest::SetUp();
        AddObjects();
    }
}

// A file the process may not write (write-protected: its mode, or for the
// superuser its immutable flag) opens read-only, and the opening says so.
TEST_F(ReadOnlyLayer, AFileThisProcessMayNotWriteOpensReadOnlyAndSaysWhy)
{
    model.reset();
    const std::string file = path.GetString();
    const bool protectedFile = geteuid() != 0 ? chmod(file.c_str(), 0444) == 0
                                              : std::system(("chattr +i '" + file + "' 2>/dev/null").c_str()) == 0;
    struct Unprotect {
        std::string file;
        ~Unprotect()
        {
            if (geteuid() == 0)
                (void)std::system(("chattr -i '" + file + "' 2>/dev/null").c_str());
            chmod(file.c_str(), 0644);
        }
    } unprotect{file};
    if (!protectedFile)
        GTEST_SKIP() << "the file cannot be write-protected here";
    CMapModel map;
    ModalRecorder told;
    ASSERT_TRUE(map.OpenLayer(path, nullptr));
    CMapLayer* readOnly = map.GetLastLayer();
    ASSERT_TRUE(readOnly->IsReadOnly());
    EXPECT_FALSE(readOnly->IsEditable());
    ASSERT_EQ(told.Boxes().size(), 1u);
    EXPECT_EQ(told.Boxes()[0].text, "The layer file " + path + " " + CMapLayer::kWriteProtected +
                                        ": it is opened read-only and cannot be edited.");
    ExpectWritesRefused(readOnly, CMapLayer::kWriteProtected);
}

}

