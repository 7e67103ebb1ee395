// The grid's cells, kept as one array for each field: a pass over the grid reads
// and writes only the fields it works on, where cells held whole would move every
// byte of every cell each time. Each cell shows through TCellRef with the names and
// routines of a TCell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "Arithmetic.h"
#include "ExactLanes.h"
#include "cell_P.h"

namespace trevolin {

class TCanvas;

// The last visitor of a cell no agent has stood on.
inline constexpr std::int32_t kNoVisitor = -1;

// A column of extended entries, one for each cell, that a pass sets to one value
// from the first cell on: held as that value and how many cells it covers, so that
// filling it costs nothing per cell; the entries are written out only when one of
// them is set alone.
class TFilledColumn {
 public:
  // count entries of 0.
  void Resize(std::size_t count);
  Extended At(std::size_t index) const { return index < Covered ? Filling : Entries[index]; }
  void Set(std::size_t index, Extended value);
  // Entries 0..count-1 become value; the others keep theirs.
  void Fill(Extended value, std::size_t count);
  // Whether it holds count entries.
  bool Holds(std::size_t count) const { return Entries.size() == count && Covered <= count; }

  // Every field of the column, for its state.
  template <class TSelf, class TCoder>
  static void Fields(TSelf& self, TCoder& code) {
    code(self.Entries);
    code(self.Filling);
    code(self.Covered);
  }

 private:
  // Writes the filling out into the entries it covers.
  void Settle();

  std::vector<Extended> Entries;
  Extended Filling = 0.0;
  // 64 bits on every processor, so that a state reads the same everywhere.
  std::uint64_t Covered = 0;
};

// One entry of a TFilledColumn, read and set as an extended.
class TFilledEntry {
 public:
  TFilledEntry(TFilledColumn& column, std::size_t index) : Column(&column), Index(index) {}
  TFilledEntry(const TFilledEntry&) = default;
  operator Extended() const { return Column->At(Index); }
  TFilledEntry& operator=(Extended value) {
    Column->Set(Index, value);
    return *this;
  }
  TFilledEntry& operator=(const TFilledEntry& other) { return *this = Extended{other}; }

 private:
  TFilledColumn* Column;
  std::size_t Index;
};

class TCellGrid;

// A cell of a TCellGrid: its fields are references to the grid's entries.
class TCellRef {
 public:
  TCellRef(TCellGrid& grid, std::size_t index);

  double& Value;
  std::int32_t& Distance;
  std::int32_t& Level;
  TFilledEntry MaxValue;
  TFilledEntry MinValue;
  std::uint8_t& Visited;

  std::int32_t PositionX() const;
  std::int32_t PositionY() const;
  std::int32_t Size() const;

  // As TCell's.
  void Draw(TCanvas& canvas);
  TCell::TBox Square() const { return SquareOf(PositionX(), PositionY(), Size()); }

  // A copy of the cell as it stands.
  operator TCell() const;

 private:
  const TCellGrid& Grid;
  std::size_t Index;
};

// The cells of a grid in index order, y * Cols + x: TCellRef of a grid that may
// change them, TCell copies of one that may not.
template <class TGridOf>
class TCellRange {
 public:
  using TCellOf = decltype(std::declval<TGridOf&>().Cell(0));

  class TIterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = TCell;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TCellOf;

    TIterator(TGridOf* grid, std::size_t index) : Grid(grid), Index(index) {}
    TCellOf operator*() const { return Grid->Cell(Index); }
    TIterator& operator++() {
      ++Index;
      return *this;
    }
    TIterator operator++(int) {
      TIterator before = *this;
      ++Index;
      return before;
    }
    bool operator==(const TIterator& other) const { return Index == other.Index; }

   private:
    TGridOf* Grid;
    std::size_t Index;
  };

  explicit TCellRange(TGridOf& grid) : Grid(&grid) {}
  TIterator begin() const { return {Grid, 0}; }
  TIterator end() const { return {Grid, size()}; }
  std::size_t size() const { return Grid->Count(); }
  TCellOf operator[](std::size_t index) const { return Grid->Cell(index); }
  TCellOf front() const { return Grid->Cell(0); }
  TCellOf back() const { return Grid->Cell(size() - 1); }

 private:
  TGridOf* Grid;
};

// A Cols x Rows grid of cells addressed [x][y], x the column. The entries of each
// field lie row by row, in the order every pass over the grid walks them.
class TCellGrid {
 public:
  template <class TGridOf>
  class TColumn {
   public:
    TColumn(TGridOf& grid, std::int32_t x) : Grid(grid), X(x) {}
    auto operator[](std::int32_t y) const { return Grid.Cell(Grid.IndexOf(X, y)); }

   private:
    TGridOf& Grid;
    std::int32_t X;
  };

  // Every cell as TCell() leaves it, centred on pixel (0, 0).
  void Resize(std::int32_t cols, std::int32_t rows);
  void Clear() { Resize(0, 0); }
  // Centres cell (x, y) on pixel (x cellSize + halfCell, y cellSize + halfCell),
  // halfCell the half edge of every square.
  void SetGeometry(std::int32_t cellSize, std::int32_t halfCell);

  TColumn<TCellGrid> operator[](std::int32_t x) { return {*this, x}; }
  TColumn<const TCellGrid> operator[](std::int32_t x) const { return {*this, x}; }
  TCellRef Cell(std::size_t index) { return {*this, index}; }
  TCell Cell(std::size_t index) const;
  TCellRange<TCellGrid> Flat();
  TCellRange<const TCellGrid> Flat() const;

  std::int32_t Cols() const { return FCols; }
  std::int32_t Rows() const { return FRows; }
  std::size_t Count() const { return Visits.size(); }
  bool Empty() const { return Visits.empty(); }
  std::size_t IndexOf(std::int32_t x, std::int32_t y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(FCols) +
           static_cast<std::size_t>(x);
  }
  std::int32_t ColumnOf(std::size_t index) const {
    return static_cast<std::int32_t>(index % static_cast<std::size_t>(FCols));
  }
  std::int32_t RowOf(std::size_t index) const {
    return static_cast<std::int32_t>(index / static_cast<std::size_t>(FCols));
  }
  // The pixel centre of column x, and of row y.
  std::int32_t PositionX(std::int32_t x) const { return x * CellSize + HalfCell; }
  std::int32_t PositionY(std::int32_t y) const { return y * CellSize + HalfCell; }
  std::int32_t HalfEdge() const { return HalfCell; }

  // The fields of every cell, by index; the values padded by kLanePadding for the
  // lanes, which may read the last vector of the last row whole.
  double* Values() { return ValueEntries.data(); }
  const double* Values() const { return ValueEntries.data(); }
  std::int32_t* Distances() { return DistanceEntries.data(); }
  const std::int32_t* Distances() const { return DistanceEntries.data(); }
  std::int32_t* Levels() { return LevelEntries.data(); }
  const std::int32_t* Levels() const { return LevelEntries.data(); }
  std::uint8_t* Visited() { return Visits.data(); }
  const std::uint8_t* Visited() const { return Visits.data(); }
  // Beside each mark, what the measures of visits read: how often an agent has
  // stood on the cell, which agent stood there last (kNoVisitor before any) and
  // at which step.
  std::uint32_t* VisitCounts() { return VisitCountEntries.data(); }
  const std::uint32_t* VisitCounts() const { return VisitCountEntries.data(); }
  std::int32_t* LastVisitors() { return LastVisitorEntries.data(); }
  const std::int32_t* LastVisitors() const { return LastVisitorEntries.data(); }
  std::int32_t* LastVisitSteps() { return LastVisitStepEntries.data(); }
  const std::int32_t* LastVisitSteps() const { return LastVisitStepEntries.data(); }
  TFilledColumn& MaxValues() { return MaxEntries; }
  const TFilledColumn& MaxValues() const { return MaxEntries; }
  TFilledColumn& MinValues() { return MinEntries; }
  const TFilledColumn& MinValues() const { return MinEntries; }

  // Whether every field holds an entry for each of Cols() x Rows() cells.
  bool Whole() const;

  // Every field of every cell and the geometry, for the grid's state.
  template <class TSelf, class TCoder>
  static void Fields(TSelf& self, TCoder& code) {
    code(self.FCols);
    code(self.FRows);
    code(self.CellSize);
    code(self.HalfCell);
    code(self.ValueEntries);
    code(self.DistanceEntries);
    code(self.LevelEntries);
    code(self.MaxEntries);
    code(self.MinEntries);
    code(self.Visits);
    code(self.VisitCountEntries);
    code(self.LastVisitorEntries);
    code(self.LastVisitStepEntries);
  }

  // The values of row y, Cols() of them.
  double* ValueRow(std::int32_t y) { return Values() + IndexOf(0, y); }
  const double* ValueRow(std::int32_t y) const { return Values() + IndexOf(0, y); }

 private:
  std::int32_t FCols = 0;
  std::int32_t FRows = 0;
  std::int32_t CellSize = 0;
  std::int32_t HalfCell = 0;
  TLaneRow ValueEntries;
  std::vector<std::int32_t> DistanceEntries;
  std::vector<std::int32_t> LevelEntries;
  TFilledColumn MaxEntries;
  TFilledColumn MinEntries;
  std::vector<std::uint8_t> Visits;
  std::vector<std::uint32_t> VisitCountEntries;
  std::vector<std::int32_t> LastVisitorEntries;
  std::vector<std::int32_t> LastVisitStepEntries;
};

inline TCellRange<TCellGrid> TCellGrid::Flat() { return TCellRange<TCellGrid>(*this); }
inline TCellRange<const TCellGrid> TCellGrid::Flat() const {
  return TCellRange<const TCellGrid>(*this);
}

// Paints the squares of cells first..end-1 of cells one after the other: straight
// into the pixels when the canvas holds them in memory, else cell by cell with its
// calls.
void PaintCells(const TCellGrid& cells, std::size_t first, std::size_t end, TCanvas& canvas);

}  // namespace trevolin
