// How the process keeps the memory it frees.
#pragma once

namespace kb {

// For a command that makes many items of the same size one after the other (a PDF file per
// title): the memory one item frees stays with the process for the next instead of going back
// to the system after every item, which then had to hand it out again, page by page, zeroed.
// The process's memory stays at its largest item's; a short-lived command gives it all back at
// its end. Call it before the batch starts; nothing changes in what the command writes.
void KeepFreedMemoryForTheBatch();

}  // namespace kb
