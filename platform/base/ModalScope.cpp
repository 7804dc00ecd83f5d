// The count of open modal runs (ModalScope.h).
#include "platform/base/ModalScope.h"

namespace {
// Per thread: a run and the handlers it runs under are on one thread's stack.
thread_local int t_depth = 0;
}

AfxModalScope::AfxModalScope() { ++t_depth; }

AfxModalScope::~AfxModalScope() { --t_depth; }

int AfxModalDepth() { return t_depth; }
