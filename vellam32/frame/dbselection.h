// The logic of the database selection window (ChangeForum), without a
// screen: the list of the databases in name or directory order with their
// mark colours, the marks, the import switch, the locator and making a
// database the active one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/ui/listengine.h"

namespace v32 {

// What a row keeps besides its cells.
struct DatabaseRowData {
  uint32_t id = 0;
  uint32_t dirNumber = 0;
  uint8_t mark = 0;      // FOR.DUMMY: 0 normal, 1 keep, 2 delete
  uint8_t noImport = 0;  // FOR.NOIMPORT
  std::string name;
};

enum class DatabaseOrder { ByName = 0, ByDirectory = 1 };

class DatabaseSelection {
 public:
  // Opens the database list (shared) and fills the list in name order, on
  // the engine of a list control, or on an engine of its own.
  explicit DatabaseSelection(rt::ui::ListEngine* engine = nullptr);
  // Closes the database list (counted).
  ~DatabaseSelection();
  DatabaseSelection(const DatabaseSelection&) = delete;
  DatabaseSelection& operator=(const DatabaseSelection&) = delete;

  rt::ui::ListEngine& list() { return *list_; }
  std::string title() const;
  void setOrder(DatabaseOrder order);
  DatabaseOrder order() const { return order_; }
  const DatabaseRowData* current() const;

  // Writes the mark into the current row's record under a hold; the row
  // takes the mark and its colours only when the write succeeded.
  bool mark(uint8_t mark);
  // Makes the current row's database active (the seven globals and its
  // identity record); GlobalResponse-to-be becomes 1.
  bool makeActive();
  // Allow (true) or disallow imports; writes only when the value changes.
  bool setImport(bool allow);
  // Whether the pop-up menu offers "Change database name": the name is
  // "Unknown:" followed by the row's directory name.
  bool renameOffered() const;
  // Positions the list on the first row at or after the typed text.
  void locate(const std::string& typed);
  void refresh() { list_->refresh(); }

  int response() const { return response_; }

 private:
  rt::ui::Fill fillRow(rt::ui::ListRow& row);
  void colour(rt::ui::ListRow& row, uint8_t mark) const;

  std::unique_ptr<rt::ui::ListEngine> own_;
  rt::ui::ListEngine* list_;
  DatabaseOrder order_ = DatabaseOrder::ByName;
  int32_t keepColor_ = 0, deleteColor_ = 0;
  int response_ = 2;
};

// The colours of a row with the mark: keep and delete take the configured
// colour as normal text and selected background; the rest stay default.
rt::ui::CellColors markColors(uint8_t mark, int32_t keepColor, int32_t deleteColor);

}  // namespace v32
