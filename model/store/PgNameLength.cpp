/*
 * Asks the server how long a name it keeps whole may be, and words the message for a name this
 * program would create that is longer.
 */
#include "model/store/PgNameLength.h"

#include "model/store/PgConnection.h"

long long LongestServerName(CPgConnection& connection)
{
    // The result has one row and one column, read as a 64-bit integer.
    return connection.Exec("SELECT current_setting('max_identifier_length')::int").Int64(0, 0);
}

CString NameTooLongMessage(const char* what, const CString& name, long long longest)
{
    CString text;
    text.Format("The %s name %s is longer than the database server keeps (%lld bytes): enter a shorter one.", what,
                (LPCTSTR)name, longest);
    return text;
}
