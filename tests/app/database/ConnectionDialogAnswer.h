// The connection dialog of the database commands answered as a user fills
// it: host (a socket's folder or an address), port, the test cluster's
// database and superuser, then OK.
#pragma once

#include "platform/testing/DialogAnswerer.h"
#include "resources/resource.h"
#include "platform/tools/ThrowawayPgCluster.h"

#include <string>

inline DialogAnswerer::Answer ConnectionDialogAnswer(std::string host, std::string port)
{
    return [host = std::move(host), port = std::move(port)](CWnd& dialog) {
        dialog.SetDlgItemText(IDC_DB_HOST, host.c_str());
        dialog.SetDlgItemText(IDC_DB_PORT, port.c_str());
        dialog.SetDlgItemText(IDC_DB_DATABASE, CThrowawayPgCluster::kTestDatabase);
        dialog.SetDlgItemText(IDC_DB_USER, CThrowawayPgCluster::kSuperuser);
        return DialogAnswerer::Press(dialog, IDOK);
    };
}
