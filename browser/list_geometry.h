// ListGeometry: the list window derived from the screen size.
#pragma once

namespace sonapick {

struct ListGeometry {
  int Width = 66;        // 93 on a screen of exactly 132 columns, else 66
  int Left = 7;          // 1-based column of the left border
  int Right = 72;        // Left + Width - 1
  int Top = 4;           // row of the top border
  int Bottom = 21;       // rows - 4
  int RowsPerPage = 16;  // rows - 9
};

inline ListGeometry ComputeListGeometry(int cols, int rows) {
  ListGeometry g;
  g.Width = cols == 132 ? 93 : 66;
  g.Left = cols / 2 - g.Width / 2;
  g.Right = g.Left + g.Width - 1;
  g.Top = 4;
  g.Bottom = rows - 4;
  g.RowsPerPage = rows - 9;
  return g;
}

}  // namespace sonapick
