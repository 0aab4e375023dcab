// The person name form (UpdatePersonName) as a modal form over
// PersonNameForm, on the caller's thread: the person's name-and-address
// string, last and first name, address and message counts, OK, and while
// a changed last name is carried into the message headers a progress bar
// and Abort. It keeps its place in slot 20 of the first window position
// table.
#pragma once

// The form for the person in the Person record buffer; GlobalRequest is 2
// (change). GlobalResponse is 1 when the person was saved, 2 otherwise.
// The caller has the file set of the persons browse open.
void UpdatePersonName();
