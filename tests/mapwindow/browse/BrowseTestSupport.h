// The browse tests' shared pieces: a map of one layer of rectangles with a text
// and a number field, stored in a file, a shown Browse Data bar, and a
// message-box recorder.
#pragma once

#include "core/SQLiteDatabase.h"
#include "core/SQLiteStatement.h"
#include "mapwindow/BrowseDataBar.h"
#include "mapwindow/MUIMap.h"
#include "model/layers/MapLayer.h"
#include "model/layers/MapModel.h"
#include "model/objects/MapRectangle.h"
#include "platform/base/MessageBox.h"
#include "platform/frames/CFrameWnd.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace browsetest {

// A map window object (no window) whose map holds the layer "Parcels" with the
// fields NAME (text) and NUM (integer); record i is a rectangle named by `name(i)`
// with NUM = num(i).
class RecordsMap {
public:
    RecordsMap(int count, const std::function<CString(int)>& name, const std::function<int(int)>& num)
        : folder("kvbrowse")
    {
        layer = new CMapLayer("Parcels");
        layer->AddField(CMapField("NAME", FIELD_TYPE_STRING, 20));
        layer->AddField(CMapField("NUM", FIELD_TYPE_INTEGER, 0));
        CMapModel* model = map.GetMapModel();
        model->AddLayer(layer);
        path = folder.File("Parcels.mpl");
        EXPECT_EQ(model->CreateLayerDatabase(path, layer), 1);
        EXPECT_TRUE(model->OpenLayer(path, layer));
        for (int i = 0; i < count; ++i) {
            CMapRectangle box;
            box.SetRect(i * 10.0, 0.0, i * 10.0 + 5.0, 5.0);
            box.SetLayer(layer);
            for (int f = 0; f < layer->GetFieldCount(); ++f)
                box.AddAttribute(CMapFieldValue(layer->GetField(f)));
            box.SetAttributeText(0, name(i));
            CString n;
            n.Format("%d", num(i));
            box.SetAttributeText(1, n);
            layer->AddObject(&box, FALSE);
        }
    }

    int Count(const char* sql) const { return layer->GetDatabase()->QueryInt(sql); }

    testsupport::TempFolder folder;
    CMUIMap map;
    CMapLayer* layer = nullptr;
    CString path;
};

// A shown frame of 800 x 600 pixels with a Browse Data bar of 780 x 300 in it.
struct ShownBar {
    ShownBar()
    {
        frame = new CFrameWnd;   // deletes itself with its window
        EXPECT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(20, 20, 820, 620)));
        EXPECT_TRUE(bar.Create("Browse Data", frame, 55006, 0x50002800));
        bar.SetWindowPos(nullptr, 0, 0, 780, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
        frame->ShowWindow(SW_SHOW);
    }
    ~ShownBar()
    {
        bar.DestroyWindow();
        frame->DestroyWindow();
    }
    CFrameWnd* frame = nullptr;
    CBrowseDataBar bar;
};

// Answers every message box with its default button and keeps what was asked.
class BoxRecorder {
public:
    BoxRecorder(std::function<int(const MessageBoxRequest&)> answer = nullptr)
    {
        m_previous = AfxSetMessageBoxHandler([this, answer](const MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer ? answer(r) : AfxMessageBoxDefaultAnswer(r.type);
        });
    }
    ~BoxRecorder() { AfxSetMessageBoxHandler(m_previous); }
    std::vector<MessageBoxRequest> boxes;

private:
    MessageBoxHandler m_previous;
};

} // namespace browsetest
