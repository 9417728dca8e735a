#pragma once
// Control attributes (ui_constants.h says which kinds and types). Numbers pass between int
// and double as value_conv.h converts; a text attribute takes and gives only text
// (UIE_TYPE_MISMATCH otherwise). Each returns 0 or a UIE_ status; an attribute that is not
// one of the control's kind gives UIE_BAD_ATTRIBUTE.
//
// - ATTR_FIRST_VISIBLE_LINE is kept within [0, last line]; ATTR_TOTAL_LINES and
//   ATTR_VISIBLE_LINES are read only.
// - Changing the range or range checking leaves the current value as it is; the next write
//   is coerced.
#include <string>

int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, double value);
int SetCtrlAttribute(int panel, int control, int attribute, const std::string& value);
int SetCtrlAttribute(int panel, int control, int attribute, const char* value);

int GetCtrlAttribute(int panel, int control, int attribute, int* value);
int GetCtrlAttribute(int panel, int control, int attribute, double* value);
int GetCtrlAttribute(int panel, int control, int attribute, std::string* value);
