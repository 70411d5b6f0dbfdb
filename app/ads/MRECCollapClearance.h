#pragma once
#include "app/shell/AdClearance.h"

// The collapsible MREC is one of the ads the shell's clearance keeps a view's controls clear of;
// the views that were written for it keep their name for it.
using MRECCollapClearance = AdClearance;
