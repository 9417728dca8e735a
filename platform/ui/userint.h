#pragma once
// The user-interface operations that the panels' code calls.
#include "platform/ui/attributes.h"
#include "platform/ui/callbacks.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/geometry.h"
#include "platform/ui/graphs.h"
#include "platform/ui/panels.h"
#include "platform/ui/popups.h"
#include "platform/ui/rings.h"
#include "platform/ui/tables.h"
#include "platform/ui/textboxes.h"
#include "platform/ui/ui_constants.h"
#include "platform/ui/values.h"
