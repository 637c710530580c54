#pragma once
// What ShowSearch does across the C boundary: build, run and destroy one dialog, and turn any
// failure into the raised structured exception documented in Vandrel/StructuredException.h.
#include <cstdint>
#include <functional>
#include <memory>

class TFormSearch;
using DialogFactory = std::function<std::unique_ptr<TFormSearch>()>;

// -1 for OK, 0 otherwise; a failure leaves as a structured exception, nothing is returned,
// and its message stays for LastFailureText on the same thread.
int32_t RunSearchDialog(const DialogFactory& factory);
// The address of SelectedID's text, or of a constant empty text.
const char* SelectedIdText();
// The message of the calling thread's last failed RunSearchDialog; empty when its last one
// built the dialog.
const char* LastFailureText();
// Library load and unload.
void InitializeLibrary();
void FinalizeLibrary();
