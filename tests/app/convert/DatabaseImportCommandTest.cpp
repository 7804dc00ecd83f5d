// Layer > Import Layer > Database Layer of the running program against a real
// PostgreSQL server: connect, choose the table, name the file; the table's
// rows land in a new layer file, opened on top of the map as a file layer.
#include "app/KolvoDoc.h"
#include "app/MainFrm.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/layers/MapObject.h"
#include "platform/dialogs/CDialog.h"
#include "platform/testing/DialogAnswerer.h"
#include "platform/testing/ModalRecorder.h"
#include "resources/resource.h"
#include "tests/app/database/ConnectionDialogAnswer.h"
#include "tests/app/gps/GpsTestSupport.h"
#include "tests/app/shell/AppTestSupport.h"
#include "platform/tools/ThrowawayPgCluster.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>


namespace {
class DatabaseImportCommand : public apptest::AppTest {
protected:
    testsupport::TempFolder m_folder{"dbimportcommand"};
};
}

TEST_F(DatabaseImportCommand, ATableBecomesALayerFileOnTopOfTheMap)
{
    CThrowawayPgCluster& cluster = CThrowawayPgCluster::ForTests();
    // A table another program made: a geometry column and a value, no records of ours.
    cluster.Psql("CREATE TABLE wells(gid serial PRIMARY KEY, name text, geom geometry(Point)); "
                 "INSERT INTO wells(name, geom) VALUES ('north', 'POINT(10.25 20.5)'), "
                 "('south', 'POINT(11.125 19.75)'), (NULL, 'POINT(12 18)');");
    const CString workspace = m_folder.File("map.kwz");
    ASSERT_NO_FATAL_FAILURE(gpstest::WriteTrackWorkspace(workspace));
    CMainFrame* frame = StartWithWorkspace(workspace);
    ASSERT_NE(frame, nullptr);
    CKolvoDoc* doc = apptest::ActiveDocument(frame);
    ASSERT_NE(doc, nullptr);

    const CString file = m_folder.File("wells.klz");
    const std::string host = cluster.Folder(), port = std::to_string(cluster.Port());
    DialogAnswerer answers;
    answers.Then(ConnectionDialogAnswer(host, port));
    answers.ThenPress(IDOK);   // the one table, chosen
    answers.ThenFile(file);
    ModalRecorder boxes;
    Command(frame, ID_IMPORT_DATABASE_LAYER);

    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text.GetString();
    ASSERT_EQ(answers.Dialogs().size(), 3u);
    // The list says that the table is copied, not added as a database layer.
    EXPECT_EQ(answers.Dialogs()[1].caption, "Import Database Layer");
    CMapModel* map = doc->GetMapModel();
    ASSERT_EQ(map->GetLayerCount(), 2);
    CMapLayer* layer = map->GetLastLayer();
    EXPECT_EQ(layer->GetStore().GetKind(), LayerStoreKind::File);
    EXPECT_EQ(layer->GetObjectCount(), 3);
    EXPECT_TRUE(std::filesystem::is_regular_file(file.GetString()));
}
