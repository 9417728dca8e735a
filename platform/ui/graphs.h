#pragma once
// Graphs: plots kept as data (model.h, ui::Plot) for the front-end to draw. Each plot
// operation returns a positive plot handle, 0 or a UIE_ status.
//
// A plot change is drawn at once while ATTR_REFRESH_GRAPH is 1; while it is 0 the changes
// wait for RefreshGraph.

// count points (x[i], y[i]). plot_style: VAL_THIN_LINE, VAL_SCATTER or VAL_CONNECTED_POINTS;
// point_style: VAL_NO_POINT, VAL_SOLID_CIRCLE, VAL_SOLID_SQUARE or VAL_CROSS; line_style:
// VAL_SOLID or VAL_DOT; color 0xRRGGBB. The plot starts on the left Y scale.
int PlotXY(int panel, int control, const double* x, const double* y, int count, int plot_style,
           int point_style, int line_style, int color);

// count points (i, y[i]) for i = 0 .. count - 1.
int PlotY(int panel, int control, const double* y, int count, int plot_style, int point_style,
          int line_style, int color);
int PlotY(int panel, int control, const unsigned int* y, int count, int plot_style, int point_style,
          int line_style, int color);

// Deletes one plot, or every plot for plot -1.
int DeleteGraphPlot(int panel, int control, int plot);

int RefreshGraph(int panel, int control);

// ATTR_PLOT_YAXIS: VAL_LEFT_YAXIS or VAL_RIGHT_YAXIS.
int SetPlotAttribute(int panel, int control, int plot, int attribute, int value);
