// The dialogs of layers kept in database tables: the connection (25430), the
// tables of a database (25431) and the conflicts of a save (25432).
#include "platform/base/DialogTemplates.h"
#include "platform/controls/CommCtrl.h"
#include "platform/wnd/Messages.h"
#include "resources/resource.h"

namespace {

// This style is shared by every single-line entry field here: visible, reached by Tab, bordered,
// and scrolling sideways when the text outgrows the box.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
// SS_LEFT labels wrap onto further lines if their text is wider than the box.
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;

// Each entry gives the window class, control id, text, then x, y, width and height in dialog
// units, and the style. Labels sit at x 7 and fields at x 100, one row every 18 units, each field
// 2 units above its label so the text lines up. The SSL mode drop-down takes its choices from the
// newline-separated list, with "prefer" first. Its height of 80 covers the dropped list. Schema
// starts as "public". The schema and table labels have their own ids, unlike the IDC_STATIC
// labels, so code can reach them.
const DialogItemTemplate kConnectionItems[] = {
    {"Static", IDC_STATIC, "Service (pg_service.conf):", 7, 9, 90, 8, kLabel},
    {"Edit", IDC_DB_SERVICE, "", 100, 7, 130, 13, kEdit},
    {"Static", IDC_STATIC, "or Host:", 7, 27, 90, 8, kLabel},
    {"Edit", IDC_DB_HOST, "", 100, 25, 130, 13, kEdit},
    {"Static", IDC_STATIC, "Port:", 7, 45, 90, 8, kLabel},
    {"Edit", IDC_DB_PORT, "", 100, 43, 50, 13, kEdit},
    {"Static", IDC_STATIC, "Database:", 7, 63, 90, 8, kLabel},
    {"Edit", IDC_DB_DATABASE, "", 100, 61, 130, 13, kEdit},
    {"Static", IDC_STATIC, "User:", 7, 81, 90, 8, kLabel},
    {"Edit", IDC_DB_USER, "", 100, 79, 130, 13, kEdit},
    {"Static", IDC_STATIC, "Password (not saved):", 7, 99, 90, 8, kLabel},
    {"Edit", IDC_DB_PASSWORD, "", 100, 97, 130, 13, kEdit | ES_PASSWORD},
    {"Static", IDC_STATIC, "SSL mode:", 7, 117, 90, 8, kLabel},
    {"ComboBox", IDC_DB_SSLMODE, nullptr, 100, 115, 80, 80, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
     "prefer\ndisable\nallow\nrequire\nverify-ca\nverify-full"},
    {"Static", IDC_DB_SCHEMA_LABEL, "Schema:", 7, 135, 90, 8, kLabel},
    {"Edit", IDC_DB_SCHEMA, "public", 100, 133, 130, 13, kEdit},
    {"Static", IDC_DB_TABLE_LABEL, "New table:", 7, 153, 90, 8, kLabel},
    {"Edit", IDC_DB_TABLE_NAME, "", 100, 151, 130, 13, kEdit},
    {"Button", IDOK, "Connect", 125, 172, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", IDCANCEL, "Cancel", 180, 172, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
// The template gives the id, caption, position 0,0 and size 237 by 193 units. DS_SETFONT applies
// the font named at the end, MS Sans Serif at 8 points. The buttons at y 172 are 14 high, ending 7
// units above the bottom edge (193 - 186).
const DialogTemplate kConnection = {IDD_DATABASE_CONNECTION, "Database Connection", 0, 0, 237, 193,
                                    DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                    "MS Sans Serif", 8, kConnectionItems};
// This is a namespace-scope object, so its constructor, given the template, runs during static
// initialisation before main. kConnection is defined earlier in the same unit, so it is already
// built at that point.
const DialogTemplateRegistration kConnectionRegistration(kConnection);

// LBS_NOTIFY makes the list box tell its parent of selection changes and double clicks. The list
// spans x 7 to 257, leaving 7 units of margin in the 264-wide dialog.
const DialogItemTemplate kTablesItems[] = {
    {"Static", IDC_STATIC, "Tables with a geometry column (kind, SRID, rows):", 7, 7, 250, 8, kLabel},
    {"ListBox", IDC_DB_TABLES, nullptr, 7, 18, 250, 120, WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
    {"Button", IDOK, "Open", 152, 144, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", IDCANCEL, "Cancel", 207, 144, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
// The template is 264 by 165 units. Open and Cancel end at x 257, flush with the list's right
// edge.
const DialogTemplate kTables = {IDD_DATABASE_TABLES, "Add Database Layer", 0, 0, 264, 165,
                                DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, "MS Sans Serif",
                                8, kTablesItems};
// This registration works like the connection dialog's and follows its template in the same unit.
const DialogTemplateRegistration kTablesRegistration(kTables);

// Keep Mine and Keep Theirs sit at the left under the list, with Save and Cancel at the right.
// Cancel ends at 237 + 50 = 287, which is the list's right edge (7 + 280).
const DialogItemTemplate kConflictItems[] = {
    {"Static", IDC_STATIC, "Other editors changed these objects since you read them. Choose for each:", 7, 7, 280, 8,
     kLabel},
    {"ListBox", IDC_CONFLICT_LIST, nullptr, 7, 18, 280, 110, WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY},
    {"Button", IDC_KEEP_MINE, "Keep Mine", 7, 134, 60, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {"Button", IDC_KEEP_THEIRS, "Keep Theirs", 72, 134, 60, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {"Button", IDOK, "Save", 182, 134, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", IDCANCEL, "Cancel", 237, 134, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
};
// The dialog is 294 wide, leaving 7 units to the right of the controls. The buttons end at y 148,
// 7 units above the bottom at 155.
const DialogTemplate kConflicts = {IDD_TABLE_CONFLICTS, "Conflicting Changes", 0, 0, 294, 155,
                                   DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                   "MS Sans Serif", 8, kConflictItems};
// This registration is built after kConflicts, which it is given, like the two above.
const DialogTemplateRegistration kConflictsRegistration(kConflicts);

} // namespace
