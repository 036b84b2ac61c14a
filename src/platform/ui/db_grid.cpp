// The data grid: columns over the bound dataset's current row, the selected column, title
// clicks and row selection.
#include "platform/db/db.h"
#include "platform/ui/forms.h"

namespace kb::ui {

void DBGrid::TitleClick(int column) {
  if (!Enabled || column < 0 || column >= static_cast<int>(Columns.size())) return;
  if (OnTitleClick) OnTitleClick(Columns[column]);
}

std::string DBGrid::CellText(int column) const {
  if (!DataSource || column < 0 || column >= static_cast<int>(Columns.size())) return "";
  if (!DataSource->Active() || DataSource->IsEmpty()) return "";
  db::Field* f = DataSource->FindField(Columns[column].FieldName);
  return f ? f->AsString() : "";
}

void DBGrid::NextColumn() {
  const int count = static_cast<int>(Columns.size());
  SelectedIndex = SelectedIndex >= count - 1 ? 0 : SelectedIndex + 1;
}

void DBGrid::SelectRow(int row) {
  if (!DataSource || !DataSource->Active()) return;
  DataSource->SetRecNo(row + 1);
  if (MultiSelect) SelectedRows.insert(row + 1);
}

}  // namespace kb::ui
