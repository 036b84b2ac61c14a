// The demo's steps, in the order `kemto-bank demo` runs them. Each step lives in its own
// source (demo_<room>.cpp) and prints what it did.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "platform/db/db.h"

namespace kb::app {

struct DemoContext {
  std::string dir;           // the demo folder; the database lives in dir + "/erp"
  std::ostream* out;         // where the steps report
  std::unique_ptr<kb::db::Connection> connection;  // opened by DemoDatabase
  ~DemoContext();
};

void DemoRuntime(DemoContext& ctx);             // text helpers, validators, amounts in words
void DemoDatabase(DemoContext& ctx);            // a fresh demo database in dir/erp
void DemoFrame(DemoContext& ctx);               // the library's start-up, DBSync, a report
void DemoRemittanceFrame(DemoContext& ctx);     // a payment whose items fail the checks
void DemoItauRemittance(DemoContext& ctx);      // the Itaú CNAB 240 remittance file
void DemoReturns(DemoContext& ctx);             // reading the return files

}  // namespace kb::app
