// The coordinate system a shapefile states in its .prj, the transformation of
// its coordinates into a map's system on import, and the .prj an export
// writes. Every system here uses the traditional GIS axis order (x is the
// easting or longitude), as the map's own do.
#pragma once

#include "platform/base/Afx.h"

#include <memory>
#include <vector>

class OGRCoordinateTransformation;
class OGRSpatialReference;

struct ShapePrj {
    enum class State { kMissing, kUnreadable, kRead };
    State state = State::kMissing;
    CString path;   // the .prj found beside the shapefile; empty when missing
    std::unique_ptr<OGRSpatialReference> system;   // set for kRead
    ShapePrj();
    ~ShapePrj();
    ShapePrj(ShapePrj&&) noexcept;
    ShapePrj& operator=(ShapePrj&&) noexcept;
};

// The .prj beside the shapefile `shapePath` (any case of its extension), read
// in ESRI's form of WKT or in the OGC one.
ShapePrj ReadShapePrj(const CString& shapePath);

// Writes `system` beside the shapefile `shapePath` as its .prj, in ESRI's
// form of WKT that other programs read; false when it could not be written.
bool WriteShapePrj(const CString& shapePath, const OGRSpatialReference& system);

// Coordinates from a shapefile's system into the map's, or left as they are.
class CShapeTransform {
public:
    CShapeTransform();
    ~CShapeTransform();
    CShapeTransform(const CShapeTransform&) = delete;
    CShapeTransform& operator=(const CShapeTransform&) = delete;

    // From `from` into `to`; the identity for the same system. False, the
    // identity kept, when no transformation between them can be made.
    bool Create(const OGRSpatialReference& from, const OGRSpatialReference& to);
    bool IsIdentity() const { return m_pTransform == nullptr; }
    // Transforms `count` points in place. False when any of them lies
    // outside what the systems can take (its values are then undefined).
    bool Apply(double* x, double* y, int count) const;

private:
    struct Deleter {
        void operator()(OGRCoordinateTransformation* ct) const;
    };
    std::unique_ptr<OGRCoordinateTransformation, Deleter> m_pTransform;
    mutable std::vector<int> m_success;
};

// How the coordinates of the shapefile at `shapePath` reach a map whose
// system is `mapSystem` (null: a map without one takes them as they stand).
// With a system, a .prj that is missing, that cannot be read or whose system
// cannot be transformed into the map's is said so before anything is
// written, and the user chooses to import the coordinates as they stand (OK)
// or to stop (Cancel, false).
bool ChooseShapeTransform(const CString& shapePath, const OGRSpatialReference* mapSystem, CShapeTransform& transform);
