// The printer of the program and its common dialogs. One printer setting serves
// the whole process: Print Setup and the Print dialog change it, printing and
// the print preview use it. In the program the dialogs are the toolkit's; with
// a dialog handler installed (DialogHook.h) the handler answers instead: it
// reads and changes m_settings and m_pd and returns IDOK or IDCANCEL.
#pragma once

#include "platform/dialogs/CommonDialogs.h"

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_RETURNDC 0x00000100
#define PD_USEDEVMODECOPIES 0x00040000

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_TABLOID 3
#define DMPAPER_LEGAL 5
#define DMPAPER_EXECUTIVE 7
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_B5 13
#define DMPAPER_A6 70
#define DMPAPER_USER 256

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    DWORD Flags;    // PD_*
    WORD nFromPage; // the range chosen with PD_PAGENUMS
    WORD nToPage;
    WORD nMinPage;  // the range the document offers
    WORD nMaxPage;
    WORD nCopies;
};

#define PRINT_PLACE_CENTRE 0
#define PRINT_PLACE_FILL 1

struct PrinterSettings {
    CString printerName; // empty: the system's default printer
    CString outputFile;  // not empty: the pages go to this PDF file
    int orientation = DMORIENT_PORTRAIT;
    // The paper: a DMPAPER_* code, or DMPAPER_USER for a size without one. Its
    // width and length in tenths of a millimetre, upright, say which size that is
    // (a code names its own size; they are kept up to date with it).
    int paperSize = DMPAPER_A4;
    int paperWidth = 2100;
    int paperLength = 2970;
    // The margins in hundredths of a millimetre; negative: the printer's own.
    RECT margins{-1, -1, -1, -1};
    int resolution = 300; // dots per inch
    // What a view does on paper larger than its picture needs: the picture at
    // its own size in the middle of the printable area, or scaled up to fill it.
    int placement = PRINT_PLACE_CENTRE;
};

// The process's printer; starts as the default printer, A4 upright at 300 dpi
// with the printer's margins.
PrinterSettings& AfxGetPrinterSettings();

// The paper, its orientation, the margins and the placement, written to the
// profile's section "Page Setup" and read back from it (the printer and output
// file are left as they are). Loading returns FALSE, changing nothing, when the
// profile holds none or holds values that name no usable page; a placement
// missing or unknown leaves the one there was.
void AfxSavePrinterSettings(const PrinterSettings& settings);
BOOL AfxLoadPrinterSettings(PrinterSettings& settings);

class CPrintDialog : public CCommonDialog {
    DECLARE_DYNAMIC(CPrintDialog)
public:
    // With bPrintSetupOnly the page setup of the printer, else the Print dialog
    // with its page range.
    explicit CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = PD_ALLPAGES | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);

    // IDOK stores the chosen settings as the process's printer.
    INT_PTR DoModal() override;

    BOOL PrintAll() const { return (m_pd.Flags & (PD_PAGENUMS | PD_SELECTION)) == 0; }
    BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
    int GetFromPage() const { return m_pd.nFromPage; }
    int GetToPage() const { return m_pd.nToPage; }
    int GetCopies() const { return m_pd.nCopies ? m_pd.nCopies : 1; }
    BOOL IsSetup() const { return (m_pd.Flags & PD_PRINTSETUP) != 0; }

    PRINTDLG m_pd{};
    PrinterSettings m_settings;
};
