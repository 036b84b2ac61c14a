// What the return reader benchmarks share: a database folder of the temporary folder with the
// data module on it and payment items 1 to n (item i: title 500000 + i, modality 700000 + i),
// removed with everything in it when it goes.
#pragma once

#include <memory>
#include <string>

#include "frame/data_module.h"
#include "platform/db/db.h"

namespace kbbench {

struct ReturnItemsFolder {
  ReturnItemsFolder(const std::string& name, int items);
  ~ReturnItemsFolder();
  std::string dir;
  std::unique_ptr<kb::db::Connection> connection;
  std::unique_ptr<kb::frame::TDataModule_Library> data_module;
};

}  // namespace kbbench
