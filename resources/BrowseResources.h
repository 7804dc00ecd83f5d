// Ids of the Browse Data bar and of the query builder's dialog and controls.
#pragma once

#define IDD_QUERY 1001
#define IDC_QUERY_VALUE 1002
#define IDC_QUERY_FIELD 1003
#define IDC_QUERY_COMPARISON 1004
#define IDC_QUERY_LOGICAL 1005
#define IDC_QUERY_EDITOR 1006
#define IDC_QUERY_ADD 1007
#define IDC_QUERY_ACTIVITY 1008
#define IDC_QUERY_LOAD 1009
#define IDC_QUERY_SAVE 1010

#define IDC_BROWSE_CONDITION 1001
#define IDC_BROWSE_QBE 1002
#define IDC_BROWSE_SELECT 1003
#define IDC_BROWSE_FIRST_LIST 1005
#define IDC_BROWSE_TABS 107

// Header images of the record lists: blank, descending, ascending.
#define IDB_SORT_HEADER 202
