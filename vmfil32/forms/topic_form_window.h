// The topic form (UpdateTopic) as a modal form over TopicForm; SemaFore
// code 210 calls it.
#pragma once

#include <cstdint>

// The form: the request is in GlobalRequest (see TopicForm); the caller has
// Codes open. GlobalResponse is 1 when the topic was stored, 2 otherwise.
void UpdateTopic();
