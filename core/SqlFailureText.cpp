/*
 * Turns a failed write into a short reason for the user by finding known words in the exception's
 * message, lowercased so that case does not matter.
 */
#include "core/SqlFailureText.h"

#include "core/SQLiteException.h"

CString SqlFailureReason(const CSQLiteException& failure)
{
    CString text = failure.GetMessage();
    text.MakeLower();
    const auto says = [&text](const char* words) { return text.Find(words) >= 0; };
    // The tests run in this order and the first match wins: a message that says both read-only and
    // constraint reads as read-only.
    if (says("readonly") || says("read-only"))
        return "the layer file is read-only: the file or its folder does not allow writing, or it was opened "
               "read-only";
    if (says("disk is full") || says("database or disk is full"))
        return "the disk is full";
    if (says("locked") || says("busy"))
        return "the layer file is in use by another program";
    if (says("i/o error"))
        return "the disk could not be written";
    if (says("malformed") || says("not a database") || says("corrupt"))
        return "the layer file is damaged";
    if (says("no such column") || says("no such table") || says("has no column"))
        return "the layer file's table of values does not have the columns of the layer's fields";
    if (says("constraint"))
        return "the layer file refuses the value";
    // A message holding none of these words gets this general reason.
    return "the layer file could not be written";
}
