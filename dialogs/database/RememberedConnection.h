// The last connection a database command made, kept in the profile so that
// every database command, and the next start of the program, offers it
// rather than asking the user to type it again: the service, or host, port,
// database and user, the SSL mode, and the schema of the last new table.
// Never a password: one typed lives in this session's memory only
// (model/store/PgSessionPasswords.h).
#pragma once

class CDatabaseConnectionDlg;

// Fills `dialog` with the connection remembered, if any; the schema only
// for a dialog that asks for a new table's place. What the profile holds is
// shown as it is (a port or a service that is no longer right is told at
// the connection, as one typed would be), except an SSL mode the dialog
// does not offer, which takes its default.
void OfferRememberedConnection(CDatabaseConnectionDlg& dialog);

// Remembers the connection `dialog` made, replacing the one before; with
// `schema`, the schema it names too (a new table was given a place there).
void RememberConnection(const CDatabaseConnectionDlg& dialog, bool schema);
