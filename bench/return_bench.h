// What the return reader benchmarks share: a database folder of the temporary folder with the
// data module on it and payment items 1 to n (item i: title 500000 + i, modality 700000 + i) of
// payment 1, sent from an account at the given bank, removed with everything in it when it
// goes.
#pragma once

#include <memory>
#include <string>

#include "frame/data_module.h"
#include "platform/db/db.h"

namespace kbbench {

struct ReturnItemsFolder {
  ReturnItemsFolder(const std::string& name, int items, int bank);
  ~ReturnItemsFolder();
  // Payment 1 sent from an account at `bank` from now on (a return answers for its own bank's
  // payments alone).
  void SentFrom(int bank);
  std::string dir;
  std::unique_ptr<kb::db::Connection> connection;
  std::unique_ptr<kb::frame::TDataModule_Library> data_module;
};

}  // namespace kbbench
