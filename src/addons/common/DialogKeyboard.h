#pragma once
class wxDialog;

// Makes the keyboard walk a dialog built at fixed positions the way it is read: Tab goes through
// the rows top to bottom and each row left to right (a group box comes before what it holds), so
// the first control the dialog focuses is the top-left one; Enter presses the dialog's OK button.
// Reorders the dialog's children accordingly; call it once all controls exist.
void ArrangeDialogKeyboard(wxDialog& dialog);
