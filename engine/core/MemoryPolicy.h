#pragma once

namespace qb::memory {

// Keeps the picture-sized blocks a screen change frees (decoded pictures, texture surfaces) in the
// heap for the next screen, instead of handing them back to the system and taking a page fault on
// every page of them again at the next load; that fault work used to be half the cost of
// building a screen. The stage calls it when it is made. Does nothing off glibc.
void keepLargeBlocks();

}  // namespace qb::memory
