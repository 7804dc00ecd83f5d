/*
 * Keeps the last connection as string entries under one profile section. OfferRememberedConnection
 * reads them into a dialog before it shows, and RememberConnection writes them back after a
 * connection is made.
 */
#include "dialogs/database/RememberedConnection.h"

#include "dialogs/database/DatabaseConnectionDlg.h"
#include "platform/base/Profile.h"

#include <algorithm>
#include <iterator>

namespace {
const char kSection[] = "Database Connection";
const char kService[] = "Service";
const char kHost[] = "Host";
const char kPort[] = "Port";
const char kDatabase[] = "Database";
const char kUser[] = "User";
const char kSslMode[] = "SSL Mode";
const char kSchema[] = "Schema";

// The modes of the dialog's list.
const char* const kSslModes[] = {"prefer", "disable", "allow", "require", "verify-ca", "verify-full"};

// An entry that is not there reads as an empty string.
CString Remembered(const char* entry)
{
    return AfxGetProfileString(kSection, entry, "");
}
} // namespace

void OfferRememberedConnection(CDatabaseConnectionDlg& dialog)
{
    // Each entry missing reads as the dialog's own empty default.
    dialog.m_strService = Remembered(kService);
    dialog.m_strHost = Remembered(kHost);
    dialog.m_strPort = Remembered(kPort);
    dialog.m_strDatabase = Remembered(kDatabase);
    dialog.m_strUser = Remembered(kUser);
    const CString mode = Remembered(kSslMode);
    // The comparison is exact and case-sensitive, so a stored "Require" is not taken, and the
    // dialog keeps its own mode.
    if (std::find(std::begin(kSslModes), std::end(kSslModes), mode) != std::end(kSslModes))
        dialog.m_strSslMode = mode;
    const CString schema = Remembered(kSchema);
    // A schema that is blank or only spaces is ignored, which leaves the dialog's default in
    // place; the copy is trimmed because schema itself is const.
    if (dialog.AsksTable() && !CString(schema).Trim().IsEmpty())
        dialog.m_strSchema = schema;
}

void RememberConnection(const CDatabaseConnectionDlg& dialog, bool schema)
{
    // One write: a program killed meanwhile leaves the connection before or this one, never a mix.
    CProfileWriteGroup group;
    // The connection fields come from GetSettings, while the SSL mode and the schema are read
    // straight from the dialog's members.
    const PgConnectionSettings settings = dialog.GetSettings();
    AfxWriteProfileString(kSection, kService, settings.service);
    AfxWriteProfileString(kSection, kHost, settings.host);
    AfxWriteProfileString(kSection, kPort, settings.port);
    AfxWriteProfileString(kSection, kDatabase, settings.database);
    AfxWriteProfileString(kSection, kUser, settings.user);
    AfxWriteProfileString(kSection, kSslMode, dialog.m_strSslMode);
    // Without `schema`, the schema remembered earlier stays as it was.
    if (schema)
        AfxWriteProfileString(kSection, kSchema, dialog.m_strSchema);
    group.Commit();
}
