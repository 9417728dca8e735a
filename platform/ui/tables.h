#pragma once
// Tables: rows and columns numbered from 1; a cell is addressed by a Point with x = column
// and y = row. A cell holds int, double or text, as last written; reading converts numbers
// as value_conv.h says, and text and numbers do not mix (UIE_TYPE_MISMATCH). A fresh cell is
// empty: 0 or "". Each returns 0 or a UIE_ status.
#include "platform/ui/geometry.h"

#include <string>
#include <variant>
#include <vector>

// Inserts count rows before row index (-1 or the row count + 1 appends). New cells are empty,
// white, and editable where the column is.
int InsertTableRows(int panel, int control, int index, int count);

// Deletes count rows from row index on; count -1 deletes every row from index to the end
// (also of an empty table).
int DeleteTableRows(int panel, int control, int index, int count);

int GetNumTableRows(int panel, int control, int* rows);

int SetTableCellVal(int panel, int control, Point cell, int value);
int SetTableCellVal(int panel, int control, Point cell, double value);
int SetTableCellVal(int panel, int control, Point cell, const std::string& value);
int SetTableCellVal(int panel, int control, Point cell, const char* value);

using TableCellValue = std::variant<int, double, std::string>;

// Makes the table hold cells.size() / columns rows of fresh cells and fills them row by row,
// columns cells each from column 1 on; the cells after them stay empty. The same as deleting
// every row, inserting the new ones and setting each cell, told as one TableRows change.
// columns must lie between 1 and the table's column count and divide cells.size().
int SetTableContents(int panel, int control, int columns, const std::vector<TableCellValue>& cells);

int GetTableCellVal(int panel, int control, Point cell, int* value);
int GetTableCellVal(int panel, int control, Point cell, double* value);
int GetTableCellVal(int panel, int control, Point cell, std::string* value);

// ATTR_TEXT_BGCOLOR (0xRRGGBB) or ATTR_CELL_MODE (VAL_HOT, VAL_INDICATOR).
int SetTableCellAttribute(int panel, int control, Point cell, int attribute, int value);
int GetTableCellAttribute(int panel, int control, Point cell, int attribute, int* value);

// The cell under a point of the panel's virtual geometry (geometry.h); {0, 0} outside
// the cells.
int GetTableCellFromPoint(int panel, int control, Point point, Point* cell);

// Hides an entry (by its number) of the table's built-in pop-up menu.
int HideBuiltInCtrlMenuItem(int panel, int control, int item);
