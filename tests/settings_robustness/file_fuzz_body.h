#pragma once
// One fuzz input run as a sequence of operations on the settings file layer in a real folder:
// arbitrary file contents, profile writes and reads, whole-file replacements, links, folders,
// permissions, nested locks and leftovers of killed writes. Checks what must hold whatever
// the sequence: no crash, a write either takes effect whole or leaves the file as it was, a
// written key reads back (cut only where the read limit says so), other keys stay as they
// were, and no temporary file is left behind.
#include <cstddef>
#include <cstdint>

namespace settings_fuzz {
void ExerciseFileLayer(const std::uint8_t* data, std::size_t size);
}
