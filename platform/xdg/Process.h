#pragma once
// What a Linux front end asks about the running program.
namespace xdg {

// The user's LC_NUMERIC decimal separator, read without changing the process's locale.
char DecimalSeparator();

// Gives freed heap memory back to the system where the C library can.
void TrimHeap();

}  // namespace xdg
