// Inside the platform: a print job renders each page in bands of rows, each band
// in a bitmap of its own, so that a page of any resolution needs only a band's
// memory; the bands go to the page's painter in order.
#pragma once

#include "platform/base/WinTypes.h"

class QPainter;
class QPrinter;

class PrintPageSink {
public:
    virtual ~PrintPageSink() = default;
    // The painter of the next page (its top-left is the printable area's);
    // null ends the job.
    virtual QPainter* BeginPage(bool first) = 0;
};

// Rows of one band.
constexpr int kPrintBandRows = 256;

// The printable area of the printer's page in its pixels.
SIZE AfxPrinterPageSize(QPrinter& printer);
