// The task form (UpdateTask) as a form over TaskForm, on the thread of the
// window that opens it. While it is open the procedures browse serves it:
// a procedure dragged from the browse onto the form's list, or double
// clicked in the browse, joins the task.
#pragma once

#include <cstdint>

class QWidget;

// The form, modal to the task browse that opens it only (the procedures
// browse stays usable beside it): GlobalRequest (1 add, 2 change, 3 delete
// the task in TAS) is taken and cleared; GlobalResponse is 1 when the task
// was stored, else 2.
void UpdateTask();

namespace vm {

// The task form on the screen now, or nullptr.
QWidget* openTaskForm();
// A procedure chosen in the procedures browse for the open task form:
// listed unless it is there already. False when no task form is open.
bool offerProcedureToTaskForm(uint32_t batchId);

}  // namespace vm
