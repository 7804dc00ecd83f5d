// The stored multi-part kinds (polypolygon, polypolyline, multi-part polygon
// with holes): what they share beyond the part list. Every operation applies
// to the parts in list order; vertex and handle indexes count through the
// parts in that order. The geometry of all parts is one BLOB of the whole's
// row (model/StoredRuns.h): the whole borrows or loads it for all its parts
// at once, and parts ask their whole for it.
//
// A row read into an object without parts is held flat (model/FlatRuns.h):
// opening, drawing, hitting, loading, converting, cloning and saving it make
// no part objects, so that a row of a million parts costs a few times its
// bytes, and so do its areas, lengths, containment tests and its export to
// shapefiles and GPX files, and the edits a user makes (moving the row,
// dragging, inserting and deleting a vertex, the outline a move tracks).
// Whatever asks for a part (the boolean operations, drawing beyond the device
// range, the area selections) makes them all, once, with the vertices in the
// state the flat ones are in; from then on the part list is the parts, and a
// loop over them holds the whole's geometry for all parts at once.
#pragma once

#include "model/polygons/FlatRuns.h"
#include "model/polygons/MapMultiPart.h"
#include "model/polygons/StoredRuns.h"

#include <functional>
#include <memory>
#include <vector>

class CMapStyle;

class CMapPartList : public CMapMultiPart {
public:
    CMapPartList() = default;
    ~CMapPartList() override;

    // The stored bytes of the parts.
    std::vector<BYTE> GetGeometryBlob();

    // ---- virtual operations of the map object
    BOOL IsNearPoint(CFloatPoint* pt, double* tolerance) override;
    void GetOutlinePoints(CArray<CFloatPoint, CFloatPoint&>& points) override;
    BOOL IsWithinDeviceCircle(CPoint centre, double radius) override;
    BOOL IsWithinCircle(CFloatPoint* centre, double* radius) override;
    void ReverseDirection(bool reverse) override;
    // -1.0 without parts, else the nearest part's distance.
    double GetDistance(CFloatPoint pt) override;
    int InsertVertex(int x, int y, double* originX, double* originY, double* zoom) override;
    void SetLayer(CMapLayer* layer) override;
    void Deselect() override;
    void SetCacheFlag(BOOL set) override;
    void ShiftDevicePoints(int dx, int dy) override;
    void DrawHandles(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom) override;
    // The union of the part boundaries, through SetBoundary when it differs.
    void UpdateLayerBounds() override;
    int GetHandleCount() override;
    CFloatPoint GetHandlePoint(int index) override;
    int HitTestHandle(int x, int y, double* originX, double* originY, double* zoom) override;
    int SetActiveHandle(int index) override;
    void MoveBy(int dx, int dy, double* zoom) override;
    void MoveHandle(CDC* pDC, int handle, int x, int y, double* originX, double* originY, double* zoom) override;
    void RefreshDevicePoints() override;
    void CheckDeviceZoom(double* zoom) override;
    BOOL IsInsidePolygon(const CFloatPoint* ring, int count) override;
    void AdjustDeviceHeight(int newHeight) override;
    int GetPointCount() override;
    int GetStoredRunCount() override;
    // The sum of the parts' lengths, holes included.
    double GetLength(OGRSpatialReference* srs) override;
    // Outside every hole part's box and inside some other part's.
    BOOL ContainsPoint(CDoublePoint* pt) override;
    void DrawTracking(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom) override;

    // ---- storage
    void SaveChanges() override;
    void DetachGeometry() override;
    int AttachGeometry() override;
    void UnloadGeometry() override;
    void LoadGeometry() override;
    void BindGeometryColumn(CSQLiteStatement& stmt, int index) const override;

    // Calls `visit(vertices, count, before)` for each run of a row held flat,
    // in order, with the separator before it (None for the first), the row
    // borrowed for the time: no part object is made. False, and nothing
    // called, when the parts are objects or the row cannot be read: the
    // caller then goes through the parts.
    bool VisitFlatRuns(const std::function<void(const CFloatPoint*, int, RunSeparator)>& visit);

    // Removes vertex `index` (counted through the parts); a part that would
    // keep fewer than its kind's minimum goes as a whole, unless it is the
    // only part. FALSE when nothing was removed.
    BOOL DeleteVertex(int index);

protected:
    // The vertex runs of the BLOB, parts in order.
    virtual void CollectRuns(std::vector<StoredRun>& runs) const = 0;
    // Deletes vertex `local` of a part that holds more than the minimum.
    virtual BOOL DeletePartVertex(CMapObject* part, int local) = 0;
    // Whether deleting vertex `local` of `part` would leave its outline too few.
    virtual bool IsPartAtMinimum(CMapObject* part, int local) = 0;
    // Appends the empty part object of a run that follows `before` (None for
    // the first run of the row).
    virtual void AddRunPart(RunSeparator before) = 0;
    // Whether each run is a part of its own (else a hole run belongs to the
    // part before it).
    virtual bool RunsAreParts() const { return true; }
    // Reads a row: from a BLOB shorter than one record nothing at all (false);
    // else its runs, flat when there are no part objects yet, else one empty
    // part per run (AddRunPart), then the base row reading.
    bool LoadPartsFromRow(CSQLiteStatement* stmt);
    // The flat runs, while the parts are held flat.
    bool IsFlat() const { return m_bFlat; }
    const CFlatRuns& Flat() const { return m_Flat; }
    // Whether any run of the flat row follows a hole separator.
    bool FlatHasHoles() const { return m_nFlatHoles > 0; }
    // The flat runs' device points for the view, the row borrowed for the
    // time; false when the parts are not flat or would reach beyond the
    // device range (the caller then goes through the parts).
    bool BuildFlatDevice(const RECT* client, double* originX, double* originY, double* zoom);
    // The flat runs as filled rings with `style` (null: what is selected):
    // per part (a part's holes left empty) when `perPart`, else all runs as
    // one figure set when there are holes, each run on its own when not.
    void DrawFlatRings(CDC* pDC, const CMapStyle* style, bool perPart);
    // Each part drawn as it draws itself, in the layer's style when the whole is.
    void DrawEachPart(CDC* pDC, const RECT* client, double* originX, double* originY, double* zoom);
    // The flat rings' hit: per part inside its outer ring and in none of its
    // holes when `perPart`; else inside more outer rings than holes.
    BOOL HitFlatRings(int x, int y, bool perPart) const;
    void EnsureParts() const override;
    int FlatPartCount() const override
    {
        return m_bFlat ? m_Flat.RunCount() - (RunsAreParts() ? 0 : m_nFlatHoles) : -1;
    }
    int ConvertFlatVertices(const std::function<bool(CFloatPoint*, int)>& convert) override;
    // Calls `visit(first, end)` for the runs [first, end) of each flat part
    // in order, until it returns false: a part is one run, or, when
    // `withHoles`, its outer run and the hole runs after it.
    template <class Visit> void ForEachFlatPart(bool withHoles, const Visit& visit) const
    {
        const int runs = m_Flat.RunCount();
        for (int first = 0; first < runs;) {
            int end = first + 1;
            while (withHoles && end < runs && m_Flat.separators[(size_t)end] == RunSeparator::Hole)
                ++end;
            if (!visit(first, end))
                return;
            first = end;
        }
    }
    // The sum over the flat parts in order, each part's value its first
    // run's `ofRun`, then taking in each of its holes by `withHole`: the
    // order in which the part objects add up the same measure. 0 without
    // vertices present.
    double SumFlatParts(const std::function<double(int)>& ofRun,
                        const std::function<double(double, int)>& withHole) const;
    // The perimeter of a flat run as a polygon part measures it.
    double FlatRingPerimeter(int run, bool spherical) const;
    double FlatRingArea(int run, bool spherical) const;
    // The containment test of a polygon part on a flat run: inside its box,
    // with the slack of the tests, and inside the ring.
    bool FlatRingContains(int run, const CFloatPoint& pt) const;
    // The clone steps: values, style and boundary, each part cloned without layer.
    CMapObject* CloneParts(CMapPartList* clone, CMapLayer* target, bool markLoaded);
    // Whether there are parts and `test` holds for every one.
    bool EveryPart(const std::function<BOOL(CMapObject*)>& test) const;
    // `work()`, the whole's geometry attached for its time when nothing is
    // present: a part that asked for its own vertices would have the whole
    // borrow its row and split it over every part, once for each part.
    template <class Work> auto WithPartsPresent(const Work& work)
    {
        const int attached = AttachGeometry();
        auto result = work();
        if (attached)
            DetachGeometry();
        return result;
    }
    // Attaches for the time of `measure` when nothing is present.
    double MeasureParts(const std::function<double()>& measure) { return WithPartsPresent(measure); }

private:
    // Parts that own their vertices already (built in memory, say): the
    // stored row, perhaps not yet written, must not replace them.
    bool HoldsOwnedParts() const;
    void Distribute(const CFloatPoint* records, int count, bool own);
    // Whether a row's records hold the parts this object has (StoredRunsFit).
    bool FitsParts(const CFloatPoint* records, int count) const;

    // Calls `figures(first, last, start)` for the device figures of each
    // part in order (ForEachFlatPart), `start` being where figure `first`
    // begins; it returns where figure `last` begins. Nothing without device
    // points.
    template <class Figures> void ForEachFlatFigureSet(bool perPart, const Figures& figures) const;
    // The clone of flat runs (present in this object): the same runs owned.
    CMapObject* CloneFlat(CMapPartList* clone, CMapLayer* target, bool markLoaded);

    // ---- edits of a row held flat (model/MapPartListFlatEdits.cpp): what
    // the part objects would do, done on the runs in place, so that moving,
    // reshaping or tracking a row of a million parts makes no part object.
    // Every run of the polygon kinds is a ring.
    bool RunsAreClosed() const { return GetType() != MAP_OBJECT_POLYPOLYLINE; }
    void MoveFlatBy(int dx, int dy, double zoom);
    // False when no vertex is handle `handle` (nothing drawn or moved).
    bool MoveFlatHandle(CDC* pDC, int handle, int x, int y, double originX, double originY, double zoom);
    // Into the first run with an edge near device (x, y), as each part tries in turn.
    bool InsertFlatVertex(int x, int y, double originX, double originY, double zoom);
    BOOL DeleteFlatVertex(int index);
    // The rubber band of every run; false when the runs have no device
    // points for the view (beyond the device range: the parts are made).
    bool DrawFlatTracking(CDC* pDC);

    std::unique_ptr<CStoredRecords> m_pBorrowed;
    mutable bool m_bFlat = false;
    mutable CFlatRuns m_Flat;
    // The runs of the flat row that follow a hole separator.
    int m_nFlatHoles = 0;
};
