// The workspace tests' way to a table of the throwaway cluster: opened as a
// layer of a window's map over a connection of its own.
#pragma once

#include "tests/model/store/PgSocketSettings.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include "mapwindow/MUIMap.h"
#include "model/layers/MapModel.h"
#include "model/store/PgConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace wstest {

// `table` of the cluster's public schema, as a layer of the window's map; a
// failure is named in the test's result.
inline CMapLayer* OpenClusterTable(CMUIMap& window, const char* table)
{
    CString error, notes;
    CMapLayer* layer = window.GetMapModel()->OpenTableLayer(
        std::shared_ptr<CPgConnection>(CPgConnection::Connect(PgSocketSettings(), CString(), 10, nullptr)), "public",
        table, nullptr, error, notes);
    EXPECT_NE(layer, nullptr) << error.GetString();
    return layer;
}

} // namespace wstest
