// A map window stand-in for the code beside the map window (dialogs, file
// conversions): it owns a map model and records the notifications,
// invalidations and deselections it is given.
#pragma once

#include "model/layers/MapModel.h"
#include "model/layers/MapWindowLink.h"

#include <vector>

namespace maptest {

struct Notice {
    int action;
    void* object;
    int value;
};

class FakeMapWindow : public CMapWindowLink {
public:
    CWnd* GetLinkWindow() override { return nullptr; }
    CMapModel* GetMapModel() override { return &model; }
    void InvalidateMap(const CDoubleRect*, BOOL) override { ++invalidated; }
    LRESULT NotifyParent(int action, void* object, int value) override
    {
        notices.push_back({action, object, value});
        return 0;
    }
    void ClearSelection(int) override { ++cleared; }
    void DeselectLayerObjects(CMapLayer* layer) override { deselected.push_back(layer); }
    void SetModified(int flag) override { modified = flag; }
    int IsModified() const override { return modified; }
    // What GPS recording needs, unused by the layer dialogs.
    CMapLayer* GetActiveMapLayer() override { return nullptr; }
    CMapLayer* CreateNamedLayer() override { return nullptr; }
    CMapObject* PlaceNodeAt(double, double, CMapLayer*) override { return nullptr; }
    void InvalidateObject(CMapObject*) override {}
    void DeselectObject(CMapObject*, int) override {}
    void SetViewOrigin(double, double) override {}

    std::vector<int> Actions() const
    {
        std::vector<int> actions;
        for (const Notice& n : notices)
            actions.push_back(n.action);
        return actions;
    }

    CMapModel model;
    std::vector<Notice> notices;
    std::vector<CMapLayer*> deselected;
    int invalidated = 0;
    int cleared = 0;
    int modified = 0;
};

class FakeDocument : public CMapDocumentLink {
public:
    CMapWindowLink* GetMapWindowLink() override { return &window; }
    CMapModel* GetDocumentMapModel() override { return &window.model; }
    FakeMapWindow window;
};

} // namespace maptest
