// The task form (UpdateTask) as a modal form over TaskForm, on the
// thread of the window that opens it.
#pragma once

// The form, modal on the caller's thread: GlobalRequest (1 add, 2 change, 3
// delete the task in TAS) is taken and cleared; GlobalResponse is 1 when
// the task was stored, else 2.
void UpdateTask();
