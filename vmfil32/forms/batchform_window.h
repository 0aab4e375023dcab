// The import procedure form (UpdateBatch) as a modal form over BatchForm, on the
// thread of the window that opens it.
#pragma once

// The form, modal on the caller's thread: GlobalRequest (1 add, 2 change, 3
// delete the procedure in BAT) is taken and cleared; GlobalResponse is 1
// when the procedure was stored (BAT holds it then), else 2.
void UpdateBatch();
