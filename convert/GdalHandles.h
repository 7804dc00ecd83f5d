// Owners of the GDAL handles the conversions through OGR hold, and the quiet
// error scope they read GDAL's complaints in: the complaints reach the user
// through the conversion's own message, never the standard error.
#pragma once

#include "platform/base/Afx.h"

#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>

#include <memory>

struct GdalDatasetCloser {
    void operator()(void* dataset) const { GDALClose(dataset); }
};
using GdalDataset = std::unique_ptr<void, GdalDatasetCloser>;

struct OgrFeatureDestroyer {
    void operator()(void* feature) const { OGR_F_Destroy(feature); }
};
using OgrFeature = std::unique_ptr<void, OgrFeatureDestroyer>;

// While it lives, GDAL's errors are kept, not printed; the last one is asked for.
struct QuietGdal {
    QuietGdal()
    {
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
    }
    ~QuietGdal() { CPLPopErrorHandler(); }
    QuietGdal(const QuietGdal&) = delete;
    QuietGdal& operator=(const QuietGdal&) = delete;
    static bool Failed() { return CPLGetLastErrorType() >= CE_Failure; }
    static CString Message() { return CString(CPLGetLastErrorMsg()); }
};
