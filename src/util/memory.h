#pragma once
// Handing memory that the program has freed back to the system.

namespace kartavel {

// After a large release (a closed worksheet lets go of its map): the C
// library keeps freed blocks for reuse, so without this a teacher who opened
// and closed many maps would see the program hold on to their size.
void ReturnFreedMemory();

} // namespace kartavel
