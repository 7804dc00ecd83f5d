// The text of a file that could not be written. The commonest cause a user can
// mend is a folder that is gone (removed, renamed, an unplugged drive): then
// the text names the folder and the file the user knows, not the temporary
// name a save writes first.
#pragma once

#include "platform/base/Afx.h"

// "Cannot write FILE", or, when FILE's folder does not exist, "The folder
// FOLDER does not exist: NAME cannot be written there." with NAME the file's
// name without a staging suffix (".part").
CString CannotWriteMessage(const CString& file);
