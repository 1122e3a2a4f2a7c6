#pragma once

class QTableView;

// A table whose rows a delegate paints whole: no headers, grid, selection, focus or editing, rows
// of one fixed height, scrolled by the pixel, hover tracked, no frame.
void setUpRowTable(QTableView *view, int rowHeight);
