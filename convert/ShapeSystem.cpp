/*
 * Reads a shapefile's .prj into a GDAL spatial reference, writes one in ESRI WKT, and builds the
 * coordinate transformation an import applies. ChooseShapeTransform ties these together: it reads
 * the .prj, tries CShapeTransform::Create, and on any failure asks the user whether to go on
 * without transforming. Every GDAL call runs under QuietGdalErrors, which swaps in a quiet error
 * handler for that scope only.
 */
#include "convert/ShapeSystem.h"

#include "convert/ShapeFiles.h"
#include "platform/base/MessageBox.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

// These members are defined here because the header only declares OGRSpatialReference, and the
// unique_ptr needs the complete type to delete it.
ShapePrj::ShapePrj() = default;
ShapePrj::~ShapePrj() = default;
ShapePrj::ShapePrj(ShapePrj&&) noexcept = default;
ShapePrj& ShapePrj::operator=(ShapePrj&&) noexcept = default;

namespace {
// GDAL's own complaints are not to reach the standard error: the user hears
// of a .prj that does not read through the question below.
struct QuietGdalErrors {
    QuietGdalErrors() { CPLPushErrorHandler(CPLQuietErrorHandler); }
    ~QuietGdalErrors() { CPLPopErrorHandler(); }
    // Copying is deleted so that each push is matched by exactly one pop.
    QuietGdalErrors(const QuietGdalErrors&) = delete;
    QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;
};

struct CslFree {
    void operator()(char** list) const { CSLDestroy(list); }
};
} // namespace

ShapePrj ReadShapePrj(const CString& shapePath)
{
    ShapePrj prj;
    prj.path = FindSideFile(shapePath, ".prj");
    if (prj.path.IsEmpty())
        return prj;
    // Once a .prj is found, the result stays unreadable until a system has been taken from it.
    prj.state = ShapePrj::State::kUnreadable;
    std::ifstream in(prj.path.GetString(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that failed to open or read leaves the stream failed without having reached its end.
    if (!in && !in.eof())
        return prj;
    // A .prj is one line of WKT, or the older keyword lines; a NUL ends it.
    text.resize(std::min(text.size(), text.find('\0')));
    std::unique_ptr<char*, CslFree> lines(CSLTokenizeStringComplex(text.c_str(), "\r\n", FALSE, FALSE));
    QuietGdalErrors quiet;
    auto system = std::make_unique<OGRSpatialReference>();
    // The ESRI form is tried first. If it fails or gives an empty system, a fresh object tries
    // plain WKT, so nothing from the failed attempt carries over.
    if (!lines || system->importFromESRI(lines.get()) != OGRERR_NONE || system->IsEmpty()) {
        system = std::make_unique<OGRSpatialReference>();
        if (system->importFromWkt(text.c_str()) != OGRERR_NONE || system->IsEmpty())
            return prj;
    }
    system->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    prj.system = std::move(system);
    prj.state = ShapePrj::State::kRead;
    return prj;
}

bool WriteShapePrj(const CString& shapePath, const OGRSpatialReference& system)
{
    QuietGdalErrors quiet;
    char* wkt = nullptr;
    // GDAL's option list ends with a null entry.
    const char* const options[] = {"FORMAT=WKT1_ESRI", nullptr};
    if (system.exportToWkt(&wkt, options) != OGRERR_NONE || !wkt) {
        CPLFree(wkt);
        return false;
    }
    const std::string text(wkt);
    CPLFree(wkt);
    std::ofstream out((ShapeBaseName(shapePath) + ".prj").GetString(), std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before checking fail() also catches errors raised while flushing.
    out.close();
    return !out.fail();
}

void CShapeTransform::Deleter::operator()(OGRCoordinateTransformation* ct) const
{
    OGRCoordinateTransformation::DestroyCT(ct);
}

CShapeTransform::CShapeTransform() = default;
CShapeTransform::~CShapeTransform() = default;

bool CShapeTransform::Create(const OGRSpatialReference& from, const OGRSpatialReference& to)
{
    m_pTransform.reset();
    QuietGdalErrors quiet;
    // For the same system no transformation is kept, which leaves the identity.
    if (from.IsSame(&to))
        return true;
    // Copies are made so that changing the axis strategy leaves the caller's systems untouched.
    OGRSpatialReference source(from);
    OGRSpatialReference target(to);
    source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    m_pTransform.reset(OGRCreateCoordinateTransformation(&source, &target));
    return m_pTransform != nullptr;
}

bool CShapeTransform::Apply(double* x, double* y, int count) const
{
    if (!m_pTransform || count <= 0)
        return true;
    // The flags are reset to FALSE, so any point GDAL does not mark as done counts as failed.
    m_success.assign((size_t)count, FALSE);
    QuietGdalErrors quiet;
    m_pTransform->Transform(count, x, y, nullptr, nullptr, m_success.data());
    for (int i = 0; i < count; ++i) {
        // A point GDAL reports as done still fails when its result is not finite.
        if (!m_success[(size_t)i] || !std::isfinite(x[i]) || !std::isfinite(y[i]))
            return false;
    }
    return true;
}

bool ChooseShapeTransform(const CString& shapePath, const OGRSpatialReference* mapSystem, CShapeTransform& transform)
{
    // Without a map system there is no question to ask: coordinates are taken as they stand.
    if (!mapSystem)
        return true;
    const ShapePrj prj = ReadShapePrj(shapePath);
    CString problem;
    switch (prj.state) {
    case ShapePrj::State::kMissing:
        problem = "The shape file " + shapePath + " has no .prj file: the coordinate system of its coordinates "
                  "is not known.";
        break;
    case ShapePrj::State::kUnreadable:
        problem = "The .prj file " + prj.path + " could not be read as a coordinate system.";
        break;
    case ShapePrj::State::kRead:
        if (transform.Create(*prj.system, *mapSystem))
            return true;
        problem = "The coordinate system of " + prj.path + " (" +
                  CString(prj.system->GetName() ? prj.system->GetName() : "without a name") +
                  ") cannot be transformed into the map's coordinate system.";
        break;
    }
    const CString question = problem + "\n\nOK imports the coordinates as they stand, in the map's coordinate "
                                       "system; Cancel stops the import.";
    // On OK the transform stays the identity, since Create either was not called or reset it and
    // failed.
    return AfxMessageBox(question, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}
